kalven_unit_test(dialog_test SOURCES dialog_test.cpp LIBS kalven_dialog kalven_textio)

# Whole-program sessions, once per profile.
function(kalven_session_test name program sessions_dir)
  add_executable(${name} session_runner.cpp program_run.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KALVEN_BINARY="$<TARGET_FILE:${program}>"
    KALVEN_SESSIONS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${sessions_dir}"
    KALVEN_PRIMARY_SESSIONS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/sessions")
  add_dependencies(${name} ${program})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS session)
endfunction()

kalven_session_test(session_test kalven sessions)
kalven_session_test(session_alt_test kalven-alt sessions-alt)

add_executable(interrupt_test interrupt_test.cpp)
target_link_libraries(interrupt_test PRIVATE GTest::gtest_main)
target_compile_definitions(interrupt_test PRIVATE
  KALVEN_BINARY="$<TARGET_FILE:kalven>"
  KALVEN_SESSIONS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/sessions")
add_dependencies(interrupt_test kalven)
gtest_discover_tests(interrupt_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS session)

add_executable(fault_injection_test fault_injection_test.cpp program_run.cpp)
target_link_libraries(fault_injection_test PRIVATE GTest::gtest_main)
target_compile_definitions(fault_injection_test PRIVATE
  KALVEN_BINARY="$<TARGET_FILE:kalven>"
  KALVEN_SESSIONS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/sessions")
add_dependencies(fault_injection_test kalven)
gtest_discover_tests(fault_injection_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS session)
