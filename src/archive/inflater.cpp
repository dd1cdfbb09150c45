// Inflate through zlib with fixed buffers: one z_stream for the life of the reader.
#include "archive/inflater.h"

namespace d88music::archive {

namespace {

constexpr unsigned char kGzipMagic0 = 0x1F;
constexpr unsigned char kGzipMagic1 = 0x8B;

}  // namespace

Inflater::~Inflater() {
  // `made` is set only once inflateInit2 has succeeded, so a stream that was never set up is not
  // ended.
  if (made) (void)inflateEnd(&stream);
}

bool Inflater::Start(Framing framing) {
  // zlib takes the framing from the window bits: 16 added means a gzip header and trailer, a
  // negative value raw deflate with neither.
  const int bits = framing == Framing::kGzip ? 16 + MAX_WBITS : -MAX_WBITS;
  if (!made) {
    stream = z_stream{};
    if (inflateInit2(&stream, bits) != Z_OK) return false;
    made = true;
  } else if (inflateReset2(&stream, bits) != Z_OK) {
    return false;
  }
  stream.next_in = in;
  // Drops input left over from an earlier run, so that the first Refill reads at the new offset.
  stream.avail_in = 0;
  return true;
}

bool Inflater::Refill(Source& source, int64_t end) {
  // Unused input is kept, since a read would overwrite it in `in`.
  if (stream.avail_in > 0 || at >= end) return stream.avail_in > 0;
  const int64_t left = end - at;
  const int32_t wanted = left < kChunk ? static_cast<int32_t>(left) : kChunk;
  const int32_t got = source.ReadAt(at, in, wanted);
  at += got;
  stream.next_in = in;
  stream.avail_in = static_cast<uInt>(got);
  return got > 0;
}

// Past a gzip member's end another follows only where its magic does; the bytes stay where
// they are, for zlib reads the whole header itself.
bool Inflater::NextGzipMember(Source& source, int64_t end) {
  // `at` is already past everything buffered: with `at` 5000 and 200 bytes unused, the next member
  // would start at 4800.
  const int64_t next = at - stream.avail_in;
  unsigned char magic[2] = {0, 0};
  if (end - next < 2 || !source.ReadExact(next, magic, 2)) return false;
  if (magic[0] != kGzipMagic0 || magic[1] != kGzipMagic1) return false;
  // The reset keeps the window bits and the unused input, so inflate goes straight on with the
  // next header.
  return inflateReset(&stream) == Z_OK;
}

bool Inflater::Flush(Sink& sink, Result& result) {
  const size_t produced = static_cast<size_t>(kChunk) - stream.avail_out;
  if (produced > 0 && !sink.Put(out, produced)) {
    sink.Fail(result);
    return false;
  }
  stream.next_out = out;
  stream.avail_out = kChunk;
  return true;
}

void Inflater::Run(Source& source, int64_t offset, int64_t length, Framing framing, Sink& sink,
                   Result& result) {
  if (!Start(framing)) {
    SetDamaged(Damage::kStream, Doing::kExtracting, result);
    return;
  }
  at = offset;
  const int64_t end = offset + length;
  stream.next_out = out;
  stream.avail_out = kChunk;
  for (;;) {
    if (stream.avail_in == 0 && !Refill(source, end)) {
      // The input ended (or failed) before the stream did.
      (void)Flush(sink, result);
      source.FailWith(Damage::kStream, Doing::kExtracting, result);
      result.written = sink.Written();
      return;
    }
    const int status = inflate(&stream, Z_NO_FLUSH);
    // Z_BUF_ERROR only means that no progress was possible in this call; the stream can still go
    // on.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      SetDamaged(Damage::kStream, Doing::kExtracting, result);
      result.written = sink.Written();
      return;
    }
    // Comes before the end test, because the call that ends a stream may also have produced its
    // last bytes.
    if (!Flush(sink, result)) return;
    if (status == Z_STREAM_END) {
      if (framing == Framing::kRawDeflate || !NextGzipMember(source, end)) break;
    }
  }
  // NextGzipMember also gives false when its read fails, which must not pass for a normal end.
  if (source.Failed()) {
    source.FailWith(Damage::kStream, Doing::kExtracting, result);
    return;
  }
  result.written = sink.Written();
}

}  // namespace d88music::archive
