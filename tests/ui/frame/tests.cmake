# The window under a virtual X server: every run (test listing included) goes
# through the wrapper, one at a time.
# The tool bar's test reads the buttons' places from the toolkit itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(${ALE_TEST_TARGET} PRIVATE ui PkgConfig::GTK3)
set_target_properties(${ALE_TEST_TARGET} PROPERTIES
  CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb)
set(ALE_TEST_PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)
