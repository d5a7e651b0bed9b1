// Compiles the test programs' shared precompiled headers (see corvane_test); gtest_main is its main.
