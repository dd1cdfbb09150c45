// What the report's unit tests word: a disk and its images as the run reports them, built by
// hand, with no disk file behind them.
#pragma once

#include <cstdint>

#include "run/run_report.h"

namespace d88test {

// A disk that was opened and read: one image of `fileSize` bytes, its verdict not yet set.
d88music::DiskReport ReadDisk(const char* path, int64_t fileSize = 348848);

// The disk `path` that gave nothing: `kind`, while `doing`, for the system's reason `error`.
d88music::DiskReport FailedDisk(const char* path, d88music::FailureKind kind, d88music::Doing doing,
                                const char* error = "");

// The first image of a 2D disk named "SAMPLE GAME", the game disk: DRIVER and MUS00 .. MUS11,
// each complete and, with `outcome` kWritten, written.
d88music::ImageReport GameImage(d88music::FileOutcome outcome = d88music::FileOutcome::kListed);

// An image that is no game disk.
d88music::ImageReport OtherImage(int32_t index);

}  // namespace d88test
