# The window opened and closed many times, each in a child process on the
# wrapper's X server; the child's exit status tells how it ended.
target_link_libraries(${ALE_TEST_TARGET} PRIVATE ui)
add_dependencies(${ALE_TEST_TARGET} ale-station)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE ALE_STATION_EXE="$<TARGET_FILE:ale-station>")
set_target_properties(${ALE_TEST_TARGET} PROPERTIES
  CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb;--limit;90")
set(ALE_TEST_PROPERTIES ${ALE_WINDOW} TIMEOUT 120)
# The whole program again under a window manager (openbox), in an order of
# its own each run.
find_program(ALE_OPENBOX openbox)
if(ALE_OPENBOX)
  add_test(NAME WindowStopUnderOpenbox.EveryTestShuffled
           COMMAND ${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb --wm --limit 570 $<TARGET_FILE:${ALE_TEST_TARGET}>
                   --gtest_shuffle)
  set_tests_properties(WindowStopUnderOpenbox.EveryTestShuffled PROPERTIES ${ALE_WINDOW} TIMEOUT 600 LABELS ui/exit)
endif()
