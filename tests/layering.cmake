# The layers are enforced by the build: a source that includes a header of a
# layer its library does not link must fail to compile. Each case is an
# object library left out of the default build; its test builds it and
# passes when the build fails.
function(kalven_layer_violation name source library)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL layering/${source})
  target_link_libraries(${name} PRIVATE ${library})
  add_test(NAME Layering.${name}
           COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target ${name})
  set_tests_properties(Layering.${name} PROPERTIES WILL_FAIL TRUE RUN_SERIAL TRUE)
endfunction()

kalven_layer_violation(analysis_includes_synthesis analysis_includes_synthesis.cpp kalven_analysis)
kalven_layer_violation(textio_includes_analysis textio_includes_analysis.cpp kalven_textio)
kalven_layer_violation(core_includes_textio core_includes_textio.cpp kalven_core)
kalven_layer_violation(simulation_includes_kit simulation_includes_kit.cpp kalven_simulation)
