/*
 * Enters the application; control does not come back from run_application.
 */
#include "run_application.hpp"

int main() { lumetra::run_application(); }
