kalven_unit_test(dialog_test SOURCES dialog_test.cpp LIBS kalven_dialog kalven_textio)

# Tests that start a built program themselves: whole-program sessions (once
# per profile, from their case folders), interrupts and injected faults.
function(kalven_program_test name program sessions_dir)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KALVEN_BINARY="$<TARGET_FILE:${program}>"
    KALVEN_SESSIONS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${sessions_dir}"
    KALVEN_PRIMARY_SESSIONS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/sessions")
  add_dependencies(${name} ${program})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES LABELS session)
endfunction()

kalven_program_test(session_test kalven sessions session_runner.cpp program_run.cpp)
kalven_program_test(session_alt_test kalven-alt sessions-alt session_runner.cpp program_run.cpp)
kalven_program_test(interrupt_test kalven sessions interrupt_test.cpp program_run.cpp)
kalven_program_test(fault_injection_test kalven sessions fault_injection_test.cpp program_run.cpp)
