// The file format of fingrail.db: cumulative blocks, one per schema version. They are never
// edited once released; a change is a new block.
#ifndef FINGRAIL_STORAGE_SCHEMA_H_
#define FINGRAIL_STORAGE_SCHEMA_H_

#include <span>

#include "storage/database.h"

namespace fg {

std::span<const MigrationStep> SchemaSteps();

}  // namespace fg

#endif  // FINGRAIL_STORAGE_SCHEMA_H_
