# The window's benchmark: how long a long single-line result takes to appear in a text area,
# on Qt's offscreen platform.
add_executable(morvane_window_bench
  ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inputs.cpp)
target_link_libraries(morvane_window_bench PRIVATE morvane_window benchmark::benchmark)
