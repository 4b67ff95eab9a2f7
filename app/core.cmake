# The command layer and the code page layer: toolkit-free, shared by the window and the CLI.
add_library(morvane_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodePageIconv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Streaming.cpp)
target_include_directories(morvane_app PUBLIC
  ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(morvane_app PUBLIC morvane_convbase morvane_crypto morvane_hostinfo)
# Until the units' libraries exist, their headers are still found from the source tree.
foreach(_unit convbase crypto hostinfo)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${_unit}/CMakeLists.txt)
    target_include_directories(morvane_app PUBLIC ${CMAKE_SOURCE_DIR}/${_unit})
  endif()
endforeach()
