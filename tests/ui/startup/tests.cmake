# Start-up faults: in-process window under the wrapper's X server, and a
# child window program on an X server of its own.
target_link_libraries(${ALE_TEST_TARGET} PRIVATE ui)
add_dependencies(${ALE_TEST_TARGET} ale-station ale-station-gui)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>"
  ALE_STATION_GUI_EXE="$<TARGET_FILE:ale-station-gui>")
set_target_properties(${ALE_TEST_TARGET} PROPERTIES
  CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb;--limit;90")
set(ALE_TEST_PROPERTIES ${ALE_WINDOW} TIMEOUT 120)
# The stacking test reads the X server's own list of windows.
find_package(X11 REQUIRED)
target_sources(${ALE_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui/frame/screen_windows.cpp)
target_link_libraries(${ALE_TEST_TARGET} PRIVATE X11::X11)
