// The Quilex message base: the area table MESSAGES.QLX in the system
// directory, and per area a header file and a text file beneath the
// message base directory.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/record.h"
#include "platform/file.h"
#include "platform/system.h"

namespace qlx {

// One message of an area's header file (MSGH<nnn>.BBS).
struct MessageHeaderRecord {
  Word Reserved0;         //   0
  Word Reserved2;         //   2
  LongInt TextOffset;     //   4  where the text starts in the area's text file
  LongInt TextLength;     //   8  text bytes plus the closing 0 byte
  Word DestZone;          //  12
  Word DestNet;           //  14
  Word DestNode;          //  16
  Word DestPoint;         //  18
  Word OrigZone;          //  20
  Word OrigNet;           //  22
  Word OrigNode;          //  24
  Word OrigPoint;         //  26
  Word Cost;              //  28
  Byte MessageAttr;       //  30
  Byte NetAttr;           //  31
  Byte Reserved32;        //  32
  DWord WrittenDateTime;  //  33  DOS date-time
  DWord EntryDateTime;    //  37  DOS date-time
  Text<35> ToName;        //  41
  Text<35> FromName;      //  77
  Text<72> Subject;       // 113
};
static_assert(sizeof(MessageHeaderRecord) == 186);
static_assert(offsetof(MessageHeaderRecord, FromName) == 77);
static_assert(offsetof(MessageHeaderRecord, Subject) == 113);

// One message area of MESSAGES.QLX; record k - 1 describes area k.
struct MessageAreaRecord {
  Text<30> AreaName;       //   0
  Text<30> Reserved31;     //  31
  Byte AreaType;           //  62  0, 1, 2; 4 when the record defines no area
  Byte MessageKinds;       //  63  0 public only, 1 private only, 2 both
  Byte AreaOptions;        //  64
  Byte AreaOptions2;       //  65
  Byte Reserved66;         //  66
  Byte PurgeDays;          //  67
  Byte PurgeReceivedDays;  //  68
  Word PurgeCount;         //  69
  Word Reserved71;         //  71
  Word ReadSecurity;       //  73
  Bytes<4> ReadFlags;      //  75
  Word WriteSecurity;      //  79
  Bytes<4> WriteFlags;     //  81
  Word SysopSecurity;      //  85
  Bytes<4> SysopFlags;     //  87
  Text<50> OriginLine;     //  91
  Byte AkaNumber;          // 142  from 1
  Byte Reserved143;        // 143
  Byte Reserved144;        // 144
  Char MarkChar1;          // 145
  Char MarkChar2;          // 146
  Bytes<16> Reserved147;   // 147
  Byte Reserved163;        // 163
};
static_assert(sizeof(MessageAreaRecord) == 164);
static_assert(offsetof(MessageAreaRecord, Reserved31) == 31);
static_assert(offsetof(MessageAreaRecord, AreaType) == 62);
static_assert(offsetof(MessageAreaRecord, AkaNumber) == 142);
static_assert(offsetof(MessageAreaRecord, Reserved163) == 163);

inline constexpr int kMessageAreaFiles = 200;    // areas that hold messages
inline constexpr int kMessageAreaRecords = 500;  // records of MESSAGES.QLX

enum class BoardFileKind { kHeader, kText };

// MessagePath + AREA<(area - 1) div 100 + 1>\MSGH<nnn>.BBS (or \MSGT).
// MessagePath of the configuration given, or of the run's.
std::string BoardFileName(const ConfigRecord& config, uint16_t area, BoardFileKind kind);
std::string BoardFileName(uint16_t area, BoardFileKind kind);

// MessagePath + AREA1 and AREA2: the folders of areas 1-100 and 101-200.
std::vector<std::string> MessageAreaDirectories(const ConfigRecord& config);

// Makes MessageAreaDirectories of the run's configuration where missing.
void CreateMessageAreaDirectories();

// The header and text files of one area, open for adding messages. The
// text file's buffered bytes always reach the disk before the header
// file's, so every header on disk points at text that is there.
//
// What a run that was stopped (a kill, a machine gone down) leaves behind:
// text without its header is whole and stays (the next text follows it);
// a header cut short is no record and is cut off before the first message
// is added, so that the new headers stand in line. Nothing else of an
// existing pair is cut: a whole header stays byte for byte whatever its
// text claims, also one whose text goes beyond the end of the text file
// (the disk got the header's page but not the text's), which qlxcheck
// reports. The text file is never cut: it has no records to tear, and its
// bytes that no header points at are the format's own.
class BoardFiles {
 public:
  BoardFiles();
  // OpenBoardFiles: an existing pair (its header file exists) is opened
  // exclusive, the header file behind its last whole record and the text
  // file at its end; otherwise both are created.
  void Open(uint16_t area);
  void Close();
  dos::ByteWriter& Text() { return text_; }
  dos::RecordWriter<MessageHeaderRecord>& Header() { return header_; }

 private:
  // The boards whose pair this run has opened or made: known to the area
  // folder's kept listing, with no need to ask it.
  std::bitset<kMessageAreaFiles + 1> opened_;
  // Declared text first: the header file, flushed after the text file,
  // goes away before it.
  dos::ByteWriter text_;
  dos::RecordWriter<MessageHeaderRecord> header_;
};

// Adds one message to an open pair: the text, written by
// write_text(text_file) in as many writes as it likes, then the closing 0
// byte, then the header with TextOffset and TextLength filled in.
template <class WriteText>
void AppendMessage(BoardFiles& pair, MessageHeaderRecord& header, WriteText&& write_text);

// The DOS date-time of a moment whose year lies within 1980 to 2107.
uint32_t DosDateTime(const dos::DateTime& t);

// ---- implementation

// A text beyond the reach of the 32-bit TextOffset and TextLength would get
// a header that points elsewhere; the run ends before writing that header.
void CheckTextFileSize(const dos::ByteWriter& text);

template <class WriteText>
void AppendMessage(BoardFiles& pair, MessageHeaderRecord& header, WriteText&& write_text) {
  dos::ByteWriter& text = pair.Text();
  const uint64_t offset = text.Size();
  write_text(text);
  const unsigned char end_of_text = 0;
  text.Write(&end_of_text, 1);
  CheckTextFileSize(text);
  header.TextOffset = static_cast<int32_t>(offset);
  header.TextLength = static_cast<int32_t>(text.Size() - offset);
  pair.Header().Write(header);
}

}  // namespace qlx
