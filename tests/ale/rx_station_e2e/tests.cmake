# The real ale-station hearing a recording through its file back end.
add_dependencies(${ALE_TEST_TARGET} ale-station)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>")
# Real-time audio: a share of the cores, so that the station is not starved.
set(ALE_TEST_PROPERTIES ${ALE_REALTIME} TIMEOUT 300)
