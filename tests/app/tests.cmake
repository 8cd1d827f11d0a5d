# The end-to-end tests start the real ale-station executable.
add_dependencies(${ALE_TEST_TARGET} ale-station hfchannel)
target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
  ALE_STATION_EXE="$<TARGET_FILE:ale-station>"
  HFCHANNEL_EXE="$<TARGET_FILE:hfchannel>")
# The headless owner's front end, tested on its own too.
target_sources(${ALE_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/app/ale-station/headless_front_end.cpp)
target_include_directories(${ALE_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/app/ale-station)
# The window program shares the station folder rule; its refusal comes
# before any window, so no display is needed to see it.
if(TARGET ale-station-gui)
  add_dependencies(${ALE_TEST_TARGET} ale-station-gui)
  target_compile_definitions(${ALE_TEST_TARGET} PRIVATE
    ALE_STATION_GUI_EXE="$<TARGET_FILE:ale-station-gui>")
endif()
# scripts/test itself, on stand-ins for the build and the test runs.
add_test(NAME scripts_test_stages
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${d}/scripts/test_stages_test.sh
                 ${CMAKE_SOURCE_DIR}/scripts)
set_tests_properties(scripts_test_stages PROPERTIES TIMEOUT 60 LABELS "${d}")
# The README's walk-through of two stations on the simulator, its blocks
# taken from README.md and run as written; real time, so on a share of the cores.
add_test(NAME readme_two_stations_e2e
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/${d}/readme/readme_two_stations_e2e.py
                 ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR})
set_tests_properties(readme_two_stations_e2e PROPERTIES TIMEOUT 240 LABELS "${d}" ${ALE_REALTIME} COST 100)
# scripts/station's build output, on stand-ins for the set-up and the build.
add_test(NAME scripts_station_build
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${d}/scripts/station_build_test.sh
                 ${CMAKE_SOURCE_DIR}/scripts)
set_tests_properties(scripts_station_build PROPERTIES TIMEOUT 60 LABELS "${d}")
