// DByteStream: a file held whole in memory with a read position.
//
// Reading loads the whole file at open. Writing collects the bytes in memory
// (first capacity 10000 bytes, then doubling) and writes them with one call at
// Close(). The bytes go to a temporary file beside the target that is renamed
// over it only after a complete write, so a full disk or a killed process never
// leaves a truncated file where a good one was. By default Close() also
// waits until the bytes are on the disk before the rename, so that a crash of
// the whole system leaves the old file or the new one; files that are cheap to
// make again (the local copies of fetched pages) skip that wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class DByteStream {
 public:
  DByteStream() = default;
  ~DByteStream();
  DByteStream(const DByteStream&) = delete;
  DByteStream& operator=(const DByteStream&) = delete;

  // Reading.
  bool OpenRead(std::string_view path);
  void OpenMemory(std::string_view bytes);
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(buf_.data()); }
  size_t Size() const { return buf_.size(); }
  size_t Pos() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos < buf_.size() ? pos : buf_.size(); }
  size_t Remaining() const { return buf_.size() - pos_; }
  // Copies up to n bytes from the read position; returns the number copied.
  size_t Read(void* out, size_t n);

  // Writing. OpenWrite() fails when the target's folder cannot take a file.
  // Without flushToDisk, Close() still replaces the target only after a
  // complete write but does not wait for the disk.
  bool OpenWrite(std::string_view path, bool flushToDisk = true);
  // Memory mode: bytes are collected and taken with TakeBytes(); Close() writes nothing.
  void OpenMemoryWrite();
  void Write(const void* bytes, size_t n);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  void WriteByte(uint8_t b) { Write(&b, 1); }
  // Writes the bytes collected so far to the temporary file and empties the
  // buffer (a long write in pieces holds no more than one piece); the target
  // is still replaced only by Close(). False when the write failed.
  bool Flush();
  // Writes the collected bytes in one call; false when any step failed.
  bool Close();
  std::string TakeBytes();
  const std::string& Bytes() const { return buf_; }

 private:
  std::string buf_;
  size_t pos_ = 0;
  std::string target_;  // native path of the file to write, empty in memory mode
  std::string temp_;
  int fd_ = -1;
  bool flushToDisk_ = true;
  bool failed_ = false;  // an earlier Flush() failed
};

// The temporary file of a write is the target's name, this mark, the
// writer's process id, "." and a counter.
inline constexpr std::string_view kTempMark = ".orvalis-tmp.";
// Removes the temporary files beside path that writers which no longer run
// left behind (a killed save); a successful Close() that waited for the
// disk does it for its target.
void RemoveStaleTemps(std::string_view path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view path, std::string& out);
