# Unit tests of the computing libraries: design tables, horn analysis, sizing.
kalven_unit_test(design_tables_test SOURCES design_tables_test.cpp LIBS kalven_design_tables)
kalven_unit_test(fresnel_test SOURCES fresnel_test.cpp LIBS kalven_analysis)
kalven_unit_test(horn_gain_test SOURCES horn_gain_test.cpp LIBS kalven_analysis)
kalven_unit_test(beamwidth_test SOURCES beamwidth_test.cpp LIBS kalven_analysis)
kalven_unit_test(phase_centre_test SOURCES phase_centre_test.cpp LIBS kalven_analysis)
kalven_unit_test(sizing_test SOURCES sizing_test.cpp LIBS kalven_synthesis)
kalven_unit_test(radiation_pattern_test SOURCES radiation_pattern_test.cpp LIBS kalven_analysis)
kalven_unit_test(waveguide_test SOURCES waveguide_test.cpp LIBS kalven_analysis)
