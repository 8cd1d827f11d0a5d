# The end-to-end tests start the real ale-station executable.
add_dependencies(${ALE_TEST_TARGET} ale-station)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>")
