# The window program's station and one ale-station process through
# tools/hfchannel, in real time, under a virtual X server.
target_link_libraries(${ALE_TEST_TARGET} PRIVATE ui)
add_dependencies(${ALE_TEST_TARGET} ale-station hfchannel)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>"
  HFCHANNEL_EXE="$<TARGET_FILE:hfchannel>")
set_target_properties(${ALE_TEST_TARGET} PROPERTIES
  CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/ui/run_under_xvfb;--limit;150")
set(ALE_TEST_PROPERTIES ${ALE_WINDOW} TIMEOUT 180)
