/*
 * Defines the one job and run record the program shares.
 */
#include "inspect/view_test_job.h"

ViewTestJob TheViewTestJob{};
ViewTestRunRecord TheViewTestRunRecord{};
