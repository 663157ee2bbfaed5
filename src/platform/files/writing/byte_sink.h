#pragma once

#include <string>
#include <string_view>

namespace vh::files {

/// Where written bytes go: a file being replaced, or memory in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Appends bytes. Throws RunError when they cannot be written.
  virtual void Write(std::string_view bytes) = 0;
  /// Appends bytes and CR LF.
  void WriteLine(std::string_view bytes);
  /// The output is complete: make it visible (a file is renamed into place).
  virtual void Commit() = 0;
};

/// A sink that collects the bytes in a string.
class MemorySink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  void Commit() override { committed_ = true; }
  const std::string& bytes() const { return bytes_; }
  bool committed() const { return committed_; }

 private:
  std::string bytes_;
  bool committed_ = false;
};

}  // namespace vh::files
