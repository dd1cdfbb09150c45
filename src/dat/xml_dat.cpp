// Software lists and Logiqx DATs over the XML events: which elements and attributes make an
// entry.
//
// The grammar read (every other element is passed over, with what it holds):
//   softwarelist name=LIST
//     software name=NAME
//       description TEXT
//       ... rom name= size= crc= md5= sha1= status=     (in part/dataarea; one part per disk)
//   datafile
//     header
//       name LIST
//     game|machine name=NAME
//       description TEXT
//       ... rom name= size= crc= md5= sha1= status=
// A rom without a name continues the one before it (loadflag="continue") and makes no entry.
#include "dat/xml_dat.h"

#include <cstring>
#include <string>

namespace d88music::dat {

namespace {

// The deepest an element is read at. A list nests its roms five deep at the most; a file nesting
// far deeper is no list, and the parser's memory grows with each element left open. XmlLite
// stops at 256 levels of its own accord, with a message of its own: the limit stands below it.
constexpr int kDeepestElement = 64;

bool Named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// The value of attribute `name`, or null.
const char* Attribute(const char* const* attributes, const char* name) {
  for (const char* const* at = attributes; *at != nullptr; at += 2) {
    if (Named(at[0], name)) return at[1];
  }
  return nullptr;
}

void TakeAttribute(const char* const* attributes, const char* name, uint64_t line, Field& field) {
  const char* value = Attribute(attributes, name);
  field.given = value != nullptr;
  field.text = value != nullptr ? value : "";
  field.line = line;
}

class XmlDat final : public platform::XmlEvents {
 public:
  XmlDat(const std::string& file, Set& set, Error& error)
      : file_(file), set_(set), error_(error), listName_(NameFromPath(file)) {}

  const std::string& listName() const { return listName_; }

  bool StartElement(const char* name, const char* const* attributes, uint64_t line) override {
    ++depth_;
    if (depth_ > kDeepestElement) {
      error_ = Error{Fault::kTooDeep, file_, line, std::to_string(kDeepestElement)};
      return false;
    }
    if (depth_ == 1) return StartRoot(name, attributes, line);
    if (gameDepth_ != 0) return StartInGame(name, attributes, line);
    if (depth_ == 2 && logiqx_ && Named(name, "header")) headerDepth_ = depth_;
    if (headerDepth_ != 0 && depth_ == headerDepth_ + 1 && Named(name, "name")) {
      StartText(listName_);
    } else if (depth_ == 2 && IsGame(name)) {
      StartGame(attributes);
    }
    return true;
  }

  bool EndElement(const char* /*name*/) override {
    text_ = nullptr;
    if (depth_ == gameDepth_) {
      gameDepth_ = 0;
      if (!set_.AddGame(game_, file_, error_)) return false;
    }
    if (depth_ == headerDepth_) headerDepth_ = 0;
    --depth_;
    return true;
  }

  bool Text(const char* text, size_t length) override {
    if (text_ != nullptr) text_->append(text, length);
    return true;
  }

 private:
  bool StartRoot(const char* name, const char* const* attributes, uint64_t line) {
    logiqx_ = Named(name, "datafile");
    if (Named(name, "softwarelist")) {
      const char* list = Attribute(attributes, "name");
      if (list != nullptr) listName_ = list;
      return true;
    }
    if (logiqx_) return true;
    error_ = Error{Fault::kNotADat, file_, line, name};
    return false;
  }

  bool IsGame(const char* name) const {
    return logiqx_ ? Named(name, "game") || Named(name, "machine") : Named(name, "software");
  }

  void StartGame(const char* const* attributes) {
    gameDepth_ = depth_;
    const char* name = Attribute(attributes, "name");
    game_.name = name != nullptr ? name : "";
    game_.description.clear();
    game_.roms.clear();
  }

  bool StartInGame(const char* name, const char* const* attributes, uint64_t line) {
    if (depth_ == gameDepth_ + 1 && Named(name, "description")) {
      StartText(game_.description);
    } else if (Named(name, "rom")) {
      RomText rom;
      TakeAttribute(attributes, "name", line, rom.name);
      TakeAttribute(attributes, "size", line, rom.size);
      TakeAttribute(attributes, "crc", line, rom.crc32);
      TakeAttribute(attributes, "sha1", line, rom.sha1);
      TakeAttribute(attributes, "md5", line, rom.md5);
      TakeAttribute(attributes, "status", line, rom.status);
      game_.roms.push_back(std::move(rom));
    }
    return true;
  }

  // The character data of the element just opened goes to `text`, in place of what it held.
  void StartText(std::string& text) {
    text.clear();
    text_ = &text;
  }

  const std::string& file_;
  Set& set_;
  Error& error_;
  std::string listName_;
  bool logiqx_ = false;
  int depth_ = 0;
  int gameDepth_ = 0;    // the depth of the game open now, or 0
  int headerDepth_ = 0;  // the depth of the header open now, or 0
  std::string* text_ = nullptr;
  GameText game_;
};

}  // namespace

bool ReadXmlDatStream(std::FILE* file, const std::string& name, int64_t limit, Set& set,
                      Error& error) {
  const size_t first = set.BeginFile();
  XmlDat dat(name, set, error);
  platform::XmlFailure failure;
  switch (platform::ReadXmlStream(file, static_cast<uint64_t>(limit), dat, failure)) {
    case platform::XmlRead::kRead:
      break;
    case platform::XmlRead::kStopped:
      return false;
    case platform::XmlRead::kFailed:
      if (failure.pastLimit) {
        error = Error{Fault::kPastLimit, name, 0, std::to_string(limit)};
        return false;
      }
      if (failure.stalled) {
        error = Error{Fault::kXmlStalled, name, failure.line, ""};
        return false;
      }
      // A reading that could not start is the file's fault, not its XML's.
      error = Error{failure.line == 0 ? Fault::kCannotRead : Fault::kXml, name, failure.line,
                    failure.message.text};
      return false;
  }
  return set.EndFile(first, dat.listName(), name, error);
}

}  // namespace d88music::dat
