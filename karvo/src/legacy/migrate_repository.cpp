/*
 * Migrates the index, then the head if that succeeded.
 */
#include "karvo/migration.hpp"

namespace karvo {

Status migrate_repository(const Repository& repo) {
    if (auto index = migrate_index(repo); !index) return index;
    return migrate_head(repo);
}

}  // namespace karvo
