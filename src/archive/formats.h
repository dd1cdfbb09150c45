// The archive formats read, one line each: the signature d88/file_kind tells a file of the
// format by, and the reader that reads it. A format is added by its reader and its line here.
#pragma once

#include <tuple>

#include "archive/format_reader.h"
#include "archive/gzip_reader.h"
#include "archive/lzh_reader.h"
#include "archive/zip_reader.h"
#include "d88/file_kind.h"

namespace d88music::archive {

// One format of the table: its signature, and its reader, made once with the table.
template <ForeignFormat kSignature, typename Reader>
struct Format {
  static constexpr ForeignFormat signature = kSignature;
  Reader reader;
};

// One reader of every format it lists, held by value: no reader is made per archive.
template <typename... Formats>
class FormatTable {
 public:
  static constexpr bool Reads(ForeignFormat format) {
    return ((format == Formats::signature) || ...);
  }

  // The reader of the format whose signature is `format`, or null.
  FormatReader* ReaderOf(ForeignFormat format) {
    return std::apply(
        [format](auto&... each) {
          FormatReader* found = nullptr;
          ((found = found == nullptr && each.signature == format ? &each.reader : found), ...);
          return found;
        },
        formats);
  }

 private:
  std::tuple<Formats...> formats;
};

using ArchiveFormats =
    FormatTable<Format<ForeignFormat::kZip, ZipReader>, Format<ForeignFormat::kGzip, GzipReader>,
                Format<ForeignFormat::kLzh, LzhReader>>;

}  // namespace d88music::archive
