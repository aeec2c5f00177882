// The record that names the save set a view, test or index-list creation
// reads, and the record such a run is given. Zero at start.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "shell/run_services.h"

constexpr uint32_t VT_NO_WAIT_FIRST_MEDIUM = 0x01000000;

struct ViewTestJob {
  uint32_t reserved;
  uint32_t flags;
  const char* title;
  char saveSetName[kMaxPath];  // without the volume extension
};

struct ViewTestRunRecord {
  Window owner;
  ViewTestJob* job;
  // Filled by the test run for its host: entries whose check codes differed.
  uint32_t mismatches;
};

extern ViewTestJob TheViewTestJob;
extern ViewTestRunRecord TheViewTestRunRecord;
