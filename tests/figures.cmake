# Unit tests of the plotting library.
kalven_unit_test(figures_test SOURCES figures_test.cpp font_caches_released.cpp LIBS kalven_figures)
