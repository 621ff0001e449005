// A crash inside a death test's child ends the child with the exception's
// code, so that the test fails: Wine would otherwise start its debugger for
// the unhandled exception and the test would wait for the child for ever.
#pragma once

// Called first in the death test's statement (the child runs only that).
void EndProcessOnCrash();
