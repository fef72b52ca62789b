#include "tools/records/converters.h"

#include <array>

#include "filebases/converters.h"
#include "filelists/converters.h"
#include "menus/converters.h"
#include "messages/converters.h"
#include "users/converters.h"

namespace qlx::records {

namespace {

// A twelfth converter is added here, in its place in a migration.
constexpr std::array<const qlx::Converter*, 11> kConverters = {
    &kKolvaru, &kVambelu, &kDemprif, &kHurmold, &kGrintal, &kPaxtile,
    &kNebroft, &kSulpade, &kJasprim, &kTorsema, &kWentiko,
};

}  // namespace

std::span<const qlx::Converter* const> Converters() { return kConverters; }

const qlx::Converter* FindConverter(std::string_view name) {
  for (const qlx::Converter* c : kConverters)
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace qlx::records
