// Every kind of finding qlxcheck reports, each with what the system
// operator does about it next. A finding's own text may say more than its
// kind's message (the field, the count); the next step is the kind's.
#pragma once

namespace qlxcheck {

// error: data that the BBS would read wrongly; warning: something for the
// system operator to look at.
enum class Severity { kError, kWarning };

// Findings keeps pointers to a Kind and compares them by address, so each must outlive the
// Findings object. The constants below are inline for this: every source file then sees the same
// object. The message follows the file's name and a colon in a text line, and is replaced where a
// finding brings its own text.
struct Kind {
  const char* id;  // for scripts: the same for every finding of the kind
  Severity severity;
  const char* message;
  const char* next;
};

namespace kind {

constexpr Severity kError = Severity::kError, kWarning = Severity::kWarning;

// The configuration and any record file.
inline constexpr Kind kNoDirectory{
    "no-directory", kError, "names no existing directory",
    "make the directory, or name the right one in the Quilex set-up; a DOS path is found under the "
    "folder that QLX_DRIVE_<letter> maps its drive to"};
inline constexpr Kind kUnreadable{"unreadable", kError, "cannot be read",
                                  "let the user who runs qlxcheck read the file (its owner and permissions)"};
// In records of 128 bytes, for example, a file of 1000 bytes holds 7 whole ones and 104 bytes of a
// torn one.
inline constexpr Kind kTornRecord{
    "torn-record", kError, "torn last record: not a whole number of records",
    "put back the backup made before the run that was cut off (qlxmigrate restore <report folder>), "
    "or run the converter that writes the file again (grintal and torsema cut a torn file back to its "
    "last whole record themselves)"};

// The file base.
inline constexpr Kind kNoFileAreaTable{
    "no-file-area-table", kError, "missing",
    "convert the file areas with demprif (FILES.RA) or hurmold (LIDX.DEF), or define them in the "
    "Quilex set-up"};
// Used for both area tables. The file base check replaces this message with one that gives the
// count, so tables of 399 and 401 records form separate groups.
inline constexpr Kind kFileAreaCount{
    "file-area-count", kError, "holds the wrong number of records, not 400",
    "convert the file areas again with demprif or hurmold: they write both tables whole, 400 records "
    "each"};
// Record 0 must hold 1, record 399 must hold 400. Areas without a name are checked too.
inline constexpr Kind kAreaNumber{
    "area-number", kError, "AreaNumber is not the record's number plus 1",
    "set the area's number in the Quilex set-up, or convert the file areas again (demprif or hurmold)"};
// PathNumber counts from 1, so 0 and anything above the records read from FILEPATH.QLX are
// reported. With that table missing, each named area gets this finding as well.
inline constexpr Kind kPathNumber{
    "path-number", kError, "PathNumber names no FILEPATH.QLX record",
    "choose the area's directory in the Quilex set-up, or convert the file areas again (demprif or "
    "hurmold)"};
// Reported once for each FILEPATH.QLX record, with the first area that uses it, even where several
// areas share the directory. An empty path is not reported.
inline constexpr Kind kNoAreaDirectory{
    "no-area-directory", kError, "the directory of an area in use does not exist",
    "copy the area's files into that directory (a DOS path lies under the folder that "
    "QLX_DRIVE_<letter> maps its drive to), or name the area's directory in the Quilex set-up"};
// An area counts as defined when its FILES.QLX record has a name. Without one the list's records
// are not compared with any directory.
inline constexpr Kind kListWithoutArea{
    "list-without-area", kWarning, "file list of an area that FILES.QLX does not define",
    "define the area in the Quilex set-up, or convert the list again into an area that FILES.QLX "
    "defines (one of FILES.RA's or LIDX.DEF's) and delete this one"};
// Only for records with a size other than 0; the rest count as offline. A name that is empty or
// holds a path character or wildcard is not looked up, since a wildcard could match some other
// file.
inline constexpr Kind kFileNotThere{
    "file-not-there", kWarning, "names a file that is not in the area's directory",
    "copy the file into the area's directory, or convert the area's list again (paxtile and sulpade "
    "list only the files that are there)"};
// Size and date are compared separately, so one record can give both findings.
inline constexpr Kind kFileSize{"file-size", kWarning, "FileSize differs from the file's size",
                                "convert the area's list again, which takes the sizes the files have now"};
inline constexpr Kind kFileDate{
    "file-date", kWarning, "FileDate differs from the file's date",
    "copy the files again keeping their dates (cp -a, rsync -t), or convert the area's list again, "
    "which takes the dates the files have now"};
// One finding for a whole list, with the number of such records. Where that number equals the
// list's record count, the message says that none of its files is there.
inline constexpr Kind kOfflineFiles{
    "offline-files", kWarning, "files of size 0 that are not in the area's directory (offline)",
    "nothing for an area of files kept offline (nebroft's lists of a CD-ROM); otherwise copy the files "
    "into the area's directory and convert the list again with paxtile"};
// The record count comes from dividing the file's size, so a torn last record is not counted.
inline constexpr Kind kListToRename{
    "list-to-rename", kWarning, "file list of a category that is no area number, still to be renamed",
    "give the category an area: rename the file to that area's file list (AREA<n>\\FILE<nnn>.BBS "
    "of FileBasePath; where that list exists, append this file to it) and define the area in the "
    "Quilex set-up"};

// The user base.
inline constexpr Kind kNoUserBase{"no-user-base", kWarning, "no user base (USERS.BBS, USERSEXT.BBS)",
                                  "convert the old board's users with kolvaru (RBBS-PC) or vambelu "
                                  "(Spitfire)"};
// vambelu converts a record with an empty name like any other, so such a user can come straight
// from the old board.
inline constexpr Kind kEmptyUserName{"empty-user-name", kWarning, "empty UserName",
                                     "give the user a name in the BBS, or delete the user"};
// The value is taken over the name with a to z upper-cased: changing "al" to "AL" keeps it valid,
// changing a letter does not.
inline constexpr Kind kNameCrc{
    "name-crc", kError, "NameCrc does not match the UserName of USERS.BBS",
    "convert the user base again (kolvaru or vambelu), which writes USERS.BBS and USERSEXT.BBS "
    "together; a name changed in USERS.BBS alone keeps the old NameCrc"};
// Measured from the first record, as the message says: 5, 6, 7 runs on, 5, 7 does not. vambelu
// itself numbers from 1.
inline constexpr Kind kUserIndex{
    "user-index", kError, "UserIndex does not run on from the first record's",
    "convert the user base again (kolvaru or vambelu): USERSEXT.BBS must keep USERS.BBS's order"};
inline constexpr Kind kNoExtensionRecords{
    "missing-extension-records", kError, "missing extension records: fewer records than USERS.BBS",
    "put back USERS.BBS and USERSEXT.BBS from one backup (qlxmigrate restore <report folder>), or "
    "convert the user base again; the two files are only whole together"};
// Shares the next step of the kind above, which must therefore stay defined before it; a change to
// that text changes both.
inline constexpr Kind kNoUserRecords{"missing-user-records", kError,
                                     "missing user records: fewer records than USERSEXT.BBS",
                                     kNoExtensionRecords.next};

// The message base.
inline constexpr Kind kNoMessageAreaTable{
    "no-message-area-table", kError, "missing",
    "convert the message areas with jasprim (MESSAGES.RA), or define them in the Quilex set-up"};
inline constexpr Kind kMessageAreaCount{"message-area-count", kError,
                                        "holds the wrong number of records, not 500",
                                        "convert the message areas again with jasprim, which writes all 500"};
inline constexpr Kind kMessagesWithoutArea{
    "messages-without-area", kWarning, "messages of an area that MESSAGES.QLX does not define",
    "define the area in the Quilex set-up (or convert MESSAGES.RA with jasprim) so that the BBS offers "
    "its messages"};
// An area's two files no longer match: a torsema run cut off, or files
// copied apart. Adding to them again cannot mend that.
inline constexpr const char* kPutBackMessageBase =
    "put back the message base from the backup made before the migration (qlxmigrate restore <report "
    "folder>) and run torsema again, once";
// An error, while the reverse case below is a warning: headers refer to text that is gone, whereas
// text without headers has nothing that refers to it.
inline constexpr Kind kNoTextFile{"no-text-file", kError, "its text file is missing", kPutBackMessageBase};
inline constexpr Kind kNoHeaderFile{"no-header-file", kWarning, "a text file without its header file",
                                    kPutBackMessageBase};
inline constexpr Kind kTextOutside{"text-outside", kError, "the header's text lies outside its text file",
                                   kPutBackMessageBase};
// Texts must follow the order of their headers: after one that ends at byte 99, the next may start
// at 100 but not at 99.
inline constexpr Kind kTextOrder{
    "text-order", kError, "the header's text overlaps or precedes the previous one's", kPutBackMessageBase};
// Has its own next step instead of the shared one, because a backup made between the two runs
// serves here as well.
inline constexpr Kind kRepeatedRun{
    "repeated-run", kWarning, "headers repeat an earlier run of the same area (a conversion made twice?)",
    "torsema ran more than once: put back the message base from the backup made before its second run "
    "(qlxmigrate restore <report folder>), or from the one before the migration and run torsema once"};

// The menus.
inline constexpr Kind kNoMenuHeader{"no-menu-header", kError, "no header record",
                                    "convert the old menu again with wentiko, or delete the empty file"};
// Kept apart from the kind above, as the remedy differs: an empty file may be deleted, but one
// with a foreign header may be somebody's data and is to be moved.
inline constexpr Kind kMenuSignature{
    "menu-signature", kError, "the header record lacks the Quilex signature",
    "this is no Quilex menu: convert the old menu with wentiko, or move the file out of MenuPath"};

}  // namespace kind

}  // namespace qlxcheck
