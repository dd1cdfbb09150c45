// The words for sectors and runs, shared by the listing and the warnings.
#include "report/sector_words.h"

#include <cstdio>

#include "text/catalog.h"

namespace d88music {

// Returns the text by value, so the caller needs no buffer and two addresses do not overwrite each
// other. A text past 63 characters is cut.
SectorText Where(const SectorAddress& at, Words words) {
  SectorText where{};
  const char* format = words == Words::kListing ? English(Say::kSectorAt) : Text(Say::kSectorAt);
  (void)std::snprintf(where.text, sizeof where.text, format, static_cast<int>(at.track),
                      static_cast<int>(at.c), static_cast<int>(at.h), static_cast<int>(at.r));
  return where;
}

// `run.marks[0]` is read untested, so the run must have a mark; the text listing checks `marked >
// 0` first. With 3 marked sectors, the first is named and "and 2 more" follows.
RunText Marks(const SectorRun& run, Words words) {
  RunText marks{};
  char status[16];
  const int more = static_cast<int>(run.marked - 1);
  const int length =
      std::snprintf(marks.text, sizeof marks.text, "%s %s", Where(run.marks[0].at, words).text,
                    MarkName(run.marks[0], status, sizeof status, words));
  // snprintf returns the length the whole text would need, so a length of 192 or more means it was
  // cut. Nothing is added then, and the subtraction below cannot wrap.
  if (more > 0 && length > 0 && static_cast<size_t>(length) < sizeof marks.text) {
    (void)std::snprintf(marks.text + length, sizeof marks.text - static_cast<size_t>(length),
                        words == Words::kListing ? English(Say::kAndMore) : Text(Say::kAndMore),
                        more);
  }
  return marks;
}

// Has no `words` to choose by: the text is in the chosen language, so the listing's form of Stop
// does not use it.
SectorText HoldsOnly(const SectorRun& run) {
  SectorText holds{};
  (void)std::snprintf(holds.text, sizeof holds.text, Text(Say::kHoldsOnly),
                      static_cast<int>(run.stopHeld), static_cast<int>(run.stopStep));
  return holds;
}

// Meant for a run that did not complete: kComplete would be worded as missing. Only `end`, `stop`,
// `stopHeld` and `stopStep` are read, so a caller may fill in just those.
RunText Stop(const SectorRun& run, Words words) {
  RunText stop{};
  const SectorText where = Where(run.stop, words);
  const int held = static_cast<int>(run.stopHeld);
  const int step = static_cast<int>(run.stopStep);
  const bool listing = words == Words::kListing;
  if (run.end != RunEnd::kShort) {
    (void)std::snprintf(stop.text, sizeof stop.text,
                        listing ? Listing(Listed::kStopMissing) : Text(Say::kStopMissing),
                        where.text);
  } else if (listing) {
    (void)std::snprintf(stop.text, sizeof stop.text, Listing(Listed::kStopShort), where.text, held,
                        step);
  } else {
    (void)std::snprintf(stop.text, sizeof stop.text, "%s %s", where.text, HoldsOnly(run).text);
  }
  return stop;
}

// The result is either a fixed word or `buffer`, so the caller must keep the buffer as long as it
// uses the result.
const char* MarkName(const SectorMark& mark, char* buffer, size_t size, Words words) {
  // Marked under a normal status all the same: by its deleted-data mark.
  const int status = mark.status == kStatusNormal ? kStatusDeletedData : mark.status;
  if (words == Words::kListing) {
    const char* listed = SectorStatusName(status);
    if (listed != nullptr) return listed;
    (void)std::snprintf(buffer, size, Listing(Listed::kStatusByte),
                        static_cast<unsigned>(mark.status));
    return buffer;
  }
  // A warning's words; the listing's stay as the controller names them.
  Say name = Say::kOtherStatus;
  switch (status) {
    case kStatusDeletedData:
      name = Say::kDeletedData;
      break;
    case kStatusIdCrcError:
      name = Say::kIdCrcError;
      break;
    case kStatusDataCrcError:
      name = Say::kDataCrcError;
      break;
    case kStatusNoAddressMark:
      name = Say::kNoAddressMark;
      break;
    case kStatusNoDataMark:
      name = Say::kNoDataMark;
      break;
    default:
      break;
  }
  // kOtherStatus alone is a format that takes the status byte; the other texts are returned as
  // they stand.
  if (name != Say::kOtherStatus) return Text(name);
  (void)std::snprintf(buffer, size, Text(name), static_cast<unsigned>(mark.status));
  return buffer;
}

}  // namespace d88music
