# Unit tests of the computing libraries: design tables, horn analysis, sizing.
kalven_unit_test(design_tables_test SOURCES design_tables_test.cpp LIBS kalven_analysis)
kalven_unit_test(fresnel_test SOURCES fresnel_test.cpp LIBS kalven_analysis)
kalven_unit_test(horn_gain_test SOURCES horn_gain_test.cpp LIBS kalven_analysis)
kalven_unit_test(beamwidth_test SOURCES beamwidth_test.cpp LIBS kalven_analysis)
kalven_unit_test(phase_centre_test SOURCES phase_centre_test.cpp LIBS kalven_analysis)
kalven_unit_test(sizing_test SOURCES sizing_test.cpp LIBS kalven_synthesis)
kalven_unit_test(frequency_response_test SOURCES frequency_response_test.cpp LIBS kalven_synthesis)
