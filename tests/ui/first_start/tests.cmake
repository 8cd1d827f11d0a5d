# A first start in child processes, each on an X server of its own (with a
# window manager when one is installed); the parent opens no window. The
# wrapper gives the children the toolkit's leak suppressions too.
target_link_libraries(${ALE_TEST_TARGET} PRIVATE ui)
set_target_properties(${ALE_TEST_TARGET} PROPERTIES
  CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb;--limit;150")
set(ALE_TEST_PROPERTIES ${ALE_WINDOW} TIMEOUT 180)
