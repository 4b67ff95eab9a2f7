# The window: the main window and the About box as a library (the GUI tests link it), and the
# program morvane that starts them.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(morvane_window STATIC
  Main.cpp
  Main.h
  About.cpp
  About.h
  resources/morvane.qrc)
set_target_properties(morvane_window PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(morvane_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(morvane_window PUBLIC morvane_app Qt6::Widgets)

add_executable(morvane main.cpp)
target_link_libraries(morvane PRIVATE morvane_window)

# Draws resources/emblem.png; built only on request, the picture it made is kept in the sources.
add_executable(morvane_make_emblem EXCLUDE_FROM_ALL resources/make_emblem.cpp)
find_package(Qt6 REQUIRED COMPONENTS Gui)
target_link_libraries(morvane_make_emblem PRIVATE Qt6::Gui)

include(GNUInstallDirs)
install(TARGETS morvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/morvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/emblem.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME morvane.png)
