// The dictionary encoder of any thread against the run thread's DictEncode
// on the same files: the same bytes and result, the same zero filling and
// the same place where a failing read or write cuts in.
#include "compression/dict_file_encoder.h"

#include <gtest/gtest.h>

#include <memory>

#include "compression/dict.h"
#include "compression/dict_state.h"
#include "platform/file_faults.h"
#include "tests/compression/dict_fixture.h"
#include "tests/compression/lzss_samples.h"

namespace {

using namespace dict_test;
using DictFileEncoderTest = DictFixture;

// Records what the encoder reports and can ask it to stop. Stop counts before it compares, so the
// first question is number 1 and a stopAt of 0 never matches; it says yes once, and any later
// question would get a no and raise the count.
struct RecordedRun : CodecRun {
  std::vector<int64_t> done;
  int64_t total = -1;
  int stops = 0;
  int stopAt = 0;  // answer yes at this question (from 1); 0: never
  void Progress(int64_t d, int64_t t) override {
    done.push_back(d);
    total = t;
  }
  bool Stop() override { return ++stops == stopAt; }
};

struct Outcome {
  int64_t result;
  Bytes out;
  bool zeroFilled;
};

// Runs each source with each fault twice, first through DictEncode as the reference, then through
// DictEncodeFile, and wants equal outcomes. Where a short source never reaches the faulty read or
// write, the two must still agree.
TEST_F(DictFileEncoderTest, GivesWhatDictEncodeGivesOnEveryFailure) {
  TestHost host;
  constexpr int64_t kFill = 524288;
  const Bytes text = lzss_samples::Text(3 * kFill + 4099, 7);
  const Bytes mixed = lzss_samples::Mixed(2 * kFill, 5);
  const struct {
    const char* what;
    Bytes data;
    // In the last source the file holds 524288 + 10 = 524298 bytes and 1048579 are listed, so
    // 524281 are missing at its end.
    int64_t listed;  // the size asked for; above the file's size: zeros
  } sources[] = {
      {"one byte", S("x"), 1},
      {"text, fills and a part", text, static_cast<int64_t>(text.size())},
      {"mixed, whole fills", mixed, static_cast<int64_t>(mixed.size())},
      {"text listed longer than the file", Bytes(text.begin(), text.begin() + kFill + 10), 2 * kFill + 3},
  };
  const struct {
    const char* what;
    FileOperation operation;
    const char* file;
    int nth;
    bool andLater;
  } faults[] = {
      {"no fault", FileOperation::kRead, "", 0, false},
      {"the first read", FileOperation::kRead, "src", 1, true},
      {"the second read on", FileOperation::kRead, "src", 2, true},
      {"the third read alone", FileOperation::kRead, "src", 3, false},
      {"the first write", FileOperation::kWrite, "packed", 1, false},
      {"the second write", FileOperation::kWrite, "packed", 2, false},
  };
  for (const auto& src : sources) {
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(src.what) + ", " + f.what);
      auto run = [&](bool own) {
        // Faults outlive a run, so they are cleared before and after; otherwise one run's fault
        // could strike the next and the pair would not be comparable.
        ClearFileFaultsForTesting();
        if (f.nth > 0) {
          FileFault fault;
          fault.operation = f.operation;
          fault.nth = f.nth;
          fault.pathContains = f.file;
          fault.andLater = f.andLater;
          fault.error = f.operation == FileOperation::kWrite ? ENOSPC : EIO;
          AddFileFaultForTesting(fault);
        }
        Outcome o{};
        auto state = std::make_unique<DictState>();
        RecordedRun progress;
        int64_t zeros = -1;
        o.result = EncodeWith(
            [&](FileHandle s, FileHandle d) {
              if (!own) return DictEncode(nullptr, s, src.listed, d, 32768);
              return DictEncodeFile(*state, s, src.listed, d, 32768, progress, &zeros);
            },
            src.data, &o.out, false);
        // DictEncode leaves its count in the shared DictSource, so it is read here before another
        // run can change it. zeros starts at -1, which counts as no filling if the encoder never
        // sets it.
        o.zeroFilled = own ? zeros > 0 : DictSource.zeroFilled > 0;
        if (own) {
          // The total is the listed size and not the file's, and at least one report is due even
          // when the first read fails. Only a run that did not fail has to reach the total.
          EXPECT_EQ(progress.total, src.listed);
          EXPECT_FALSE(progress.done.empty());
          if (o.result >= 0) {
            EXPECT_EQ(progress.done.back(), src.listed);
          }
        }
        ClearFileFaultsForTesting();
        return o;
      };
      const Outcome reference = run(false);
      const Outcome own = run(true);
      EXPECT_EQ(own.result, reference.result);
      // Compared as a plain truth value, so a difference prints two sizes and not the bytes.
      EXPECT_TRUE(own.out == reference.out) << own.out.size() << " bytes against " << reference.out.size();
      EXPECT_EQ(own.zeroFilled, reference.zeroFilled);
    }
  }
}

TEST_F(DictFileEncoderTest, StopsWhenTheRunSaysSoAndTakesNothingOfAnEmptySource) {
  TestHost host;
  const Bytes text = lzss_samples::Text(200000, 3);
  // One state serves both calls, so the second starts from whatever the stopped run left in it.
  auto owned = std::make_unique<DictState>();
  DictState& state = *owned;
  RecordedRun progress;
  progress.stopAt = 1000;
  Bytes out;
  int64_t zeros = -1;
  EXPECT_EQ(EncodeWith(
                [&](FileHandle s, FileHandle d) {
                  return DictEncodeFile(state, s, static_cast<int64_t>(text.size()), d, 32768, progress, &zeros);
                },
                text, &out, false),
            -2);
  // Exactly 1000 questions show that the encoder asked nothing more after the yes.
  EXPECT_EQ(progress.stops, 1000);
  RecordedRun quiet;
  // The file still holds 200000 bytes, but the listed size of 0 decides: nothing is written, no
  // zeros are counted and no progress is reported.
  EXPECT_EQ(EncodeWith([&](FileHandle s, FileHandle d) { return DictEncodeFile(state, s, 0, d, 32768, quiet, &zeros); },
                       text, &out, false),
            0);
  EXPECT_EQ(zeros, 0);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(quiet.done.empty());
}

}  // namespace
