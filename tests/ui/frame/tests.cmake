# The window under a virtual X server: every run (test listing included) goes
# through the wrapper.
# The tool bar's test reads the buttons' places from the toolkit itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(${ALE_TEST_TARGET} PRIVATE ui PkgConfig::GTK3)
# The screen is as small as an operator's may be: what a test sees on it is
# what fits there. A program still running 30 s before the test's time limit
# is stopped by the wrapper, which says what it was doing then.
set_target_properties(${ALE_TEST_TARGET} PROPERTIES
  CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb;--screen;1000x700;--limit;90")
set(ALE_TEST_PROPERTIES ${ALE_WINDOW} TIMEOUT 120)
# The wrapper's guard itself: a program that never ends is stopped and the
# run fails, saying so and where the program's threads stood.
add_test(NAME RunUnderXvfb.AProgramThatNeverEndsIsStoppedAndTheRunFails
         COMMAND sh -c "out=$(\"$0\" --limit 1 sleep 600 2>&1) || [ $? -eq 1 ] && echo \"$out\" | grep -q 'sleep did not end within 1 s' && echo \"$out\" | grep -q 'thread sleep state S'"
                 ${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb)
set_tests_properties(RunUnderXvfb.AProgramThatNeverEndsIsStoppedAndTheRunFails PROPERTIES TIMEOUT 60 LABELS ui/frame)
# The file chooser test reads the X server's own idea of its windows.
find_package(X11 REQUIRED)
target_link_libraries(${ALE_TEST_TARGET} PRIVATE X11::X11)
# The whole program again under a window manager (openbox), which stacks,
# places and frames the boxes, in an order of its own each run.
find_program(ALE_OPENBOX openbox)
if(ALE_OPENBOX)
  add_test(NAME WindowUnderOpenbox.EveryTestShuffled
           COMMAND ${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb --screen 1000x700 --wm --limit 570
                   $<TARGET_FILE:${ALE_TEST_TARGET}> --gtest_shuffle)
  set_tests_properties(WindowUnderOpenbox.EveryTestShuffled PROPERTIES ${ALE_WINDOW} TIMEOUT 600 LABELS ui/frame)
endif()
