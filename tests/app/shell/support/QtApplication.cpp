// Every shell test program runs with the one shared QApplication of the widget tests.
#include "tests/support/QtTestApplication.h"
