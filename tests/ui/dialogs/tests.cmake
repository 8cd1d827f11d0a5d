# Dialogs under a virtual X server; the channel test reads the headless
# station's database dump.
target_link_libraries(${ALE_TEST_TARGET} PRIVATE ui)
add_dependencies(${ALE_TEST_TARGET} ale-station)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE ALE_STATION_EXE="$<TARGET_FILE:ale-station>")
set_target_properties(${ALE_TEST_TARGET} PROPERTIES
  CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb;--limit;90")
set(ALE_TEST_PROPERTIES ${ALE_WINDOW} TIMEOUT 120)
# The header test reads the screen's pixels from the X server, as the
# window tests do.
find_package(X11 REQUIRED)
target_sources(${ALE_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui/frame/screen_windows.cpp)
target_link_libraries(${ALE_TEST_TARGET} PRIVATE X11::X11)
# The group dialog's test hears the toolkit's own warnings.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(${ALE_TEST_TARGET} PRIVATE PkgConfig::GTK3)
# The whole program again under a window manager (openbox), which places
# and frames the dialogs, in an order of its own each run.
find_program(ALE_OPENBOX openbox)
if(ALE_OPENBOX)
  add_test(NAME DialogsUnderOpenbox.EveryTestShuffled
           COMMAND ${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb --wm --limit 570 $<TARGET_FILE:${ALE_TEST_TARGET}> --gtest_shuffle)
  set_tests_properties(DialogsUnderOpenbox.EveryTestShuffled PROPERTIES ${ALE_WINDOW} TIMEOUT 600 LABELS ui/dialogs)
endif()
