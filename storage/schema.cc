/*
 * Holds the database layout as five blocks of SQL text, each tagged with the schema version it
 * brings the file to, and hands them out in ascending order through SchemaSteps. The tests pass
 * that span to Database::Open to build a database. Each block assumes the tables of the blocks
 * before it, for example the ALTER TABLE statements on logical_keyboards and sessions, so the
 * blocks only work in this order. Only the first block links tables to a keyboard by its integer
 * row id; later tables name a keyboard by its text logical id without a foreign key.
 */
#include "storage/schema.h"

namespace fg {
namespace {

// Row ids of logical_keyboards use AUTOINCREMENT, so a deleted keyboard's id is never handed out
// again and logical ids built from it stay unique for the file's whole life. Endpoints cascade
// away with their keyboard. flash_log only loses its keyboard_id and keeps its own copies of the
// logical id and label, so the log outlives the keyboard. SQLite carries out these ON DELETE
// actions only while foreign key enforcement is on for the connection. UNIQUE (kind, identity)
// lets an identity appear once per kind, across all keyboards.
constexpr char kVersion1[] = R"sql(
CREATE TABLE logical_keyboards (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  logical_keyboard_id TEXT NOT NULL UNIQUE,
  user_label TEXT NOT NULL CHECK (length(trim(user_label)) > 0),
  firmware_target TEXT,
  hardware_note TEXT NOT NULL DEFAULT '',
  folded_outer_columns INTEGER NOT NULL DEFAULT 0 CHECK (folded_outer_columns IN (0, 1)),
  encoder TEXT NOT NULL DEFAULT 'none' CHECK (encoder IN ('none', 'left', 'right', 'both')),
  nice_view TEXT NOT NULL DEFAULT 'none' CHECK (nice_view IN ('none', 'left', 'right', 'both')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE device_endpoints (
  id INTEGER PRIMARY KEY,
  keyboard_id INTEGER NOT NULL REFERENCES logical_keyboards(id) ON DELETE CASCADE,
  side TEXT NOT NULL CHECK (side IN ('left', 'right')),
  kind TEXT NOT NULL CHECK (kind IN ('usb_hid', 'ble_hid', 'studio_com', 'bootloader')),
  identity TEXT NOT NULL CHECK (length(identity) > 0),
  confirmed_product_name TEXT,
  last_seen_product_name TEXT,
  facts TEXT NOT NULL DEFAULT '{}',
  confirmed_at INTEGER NOT NULL,
  last_seen_at INTEGER NOT NULL,
  UNIQUE (kind, identity)
);
CREATE INDEX device_endpoints_by_identity ON device_endpoints(identity);
CREATE INDEX device_endpoints_by_keyboard ON device_endpoints(keyboard_id);
CREATE TABLE flash_log (
  id INTEGER PRIMARY KEY,
  at INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('enroll', 'identity_confirm', 'flash')),
  keyboard_id INTEGER REFERENCES logical_keyboards(id) ON DELETE SET NULL,
  logical_keyboard_id TEXT,
  user_label TEXT,
  side TEXT CHECK (side IN ('left', 'right')),
  detail TEXT NOT NULL
);
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

// ALTER TABLE ADD COLUMN appends, so fingers and keymap_path become the eleventh and twelfth
// columns of logical_keyboards. SQLite requires a non-null default for a NOT NULL column added
// this way, which is why fingers has '{}'. The new tables name a keyboard by its text
// logical_keyboard_id with no foreign key, so deleting a keyboard leaves their rows in place.
// Keymap versions are unique per keyboard both by hash and by number. key_events go with their
// session, and stage_open is held to 1..6.
constexpr char kVersion2[] = R"sql(
ALTER TABLE logical_keyboards ADD COLUMN fingers TEXT NOT NULL DEFAULT '{}';
ALTER TABLE logical_keyboards ADD COLUMN keymap_path TEXT;
CREATE TABLE keymap_versions (
  id INTEGER PRIMARY KEY,
  logical_keyboard_id TEXT NOT NULL,
  number INTEGER NOT NULL,
  source TEXT NOT NULL CHECK (source IN ('bundled', 'keymap_file', 'studio', 'firmware')),
  path TEXT,
  hash TEXT NOT NULL,
  content TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  jis_profile_version INTEGER,
  created_at INTEGER NOT NULL,
  UNIQUE (logical_keyboard_id, hash),
  UNIQUE (logical_keyboard_id, number)
);
CREATE TABLE jis_profiles (
  id INTEGER PRIMARY KEY,
  logical_keyboard_id TEXT NOT NULL,
  version INTEGER NOT NULL,
  host_layout TEXT NOT NULL,
  keymap_hash TEXT NOT NULL,
  body TEXT NOT NULL,
  confirmed_at INTEGER,
  created_at INTEGER NOT NULL,
  UNIQUE (logical_keyboard_id, version)
);
CREATE TABLE sessions (
  id INTEGER PRIMARY KEY,
  logical_keyboard_id TEXT NOT NULL,
  endpoint_kind TEXT NOT NULL CHECK (endpoint_kind IN ('usb_hid', 'ble_hid', 'unknown')),
  stage INTEGER NOT NULL,
  filter TEXT NOT NULL,
  keymap_hash TEXT NOT NULL,
  host_layout TEXT NOT NULL,
  compat_fingerprint TEXT NOT NULL,
  seed INTEGER NOT NULL,
  started_at INTEGER NOT NULL,
  ended_at INTEGER NOT NULL,
  active_ms INTEGER NOT NULL,
  strokes INTEGER NOT NULL,
  correct INTEGER NOT NULL,
  accuracy_x10 INTEGER NOT NULL,
  wpm_x10 INTEGER NOT NULL,
  pauses INTEGER NOT NULL,
  completed INTEGER NOT NULL CHECK (completed IN (0, 1)),
  keep_events INTEGER NOT NULL DEFAULT 0 CHECK (keep_events IN (0, 1))
);
CREATE INDEX sessions_by_keyboard ON sessions(logical_keyboard_id, started_at);
CREATE TABLE key_events (
  id INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  at_ms INTEGER NOT NULL,
  interval_ms INTEGER,
  expected TEXT NOT NULL,
  produced TEXT NOT NULL,
  vk INTEGER NOT NULL,
  scancode INTEGER NOT NULL,
  mods INTEGER NOT NULL,
  kind TEXT NOT NULL,
  layer INTEGER,
  position INTEGER,
  hand TEXT,
  finger TEXT,
  behavior TEXT,
  produced_position INTEGER,
  bigram TEXT
);
CREATE INDEX key_events_by_session ON key_events(session_id);
CREATE TABLE key_stats_daily (
  day TEXT NOT NULL,
  logical_keyboard_id TEXT NOT NULL,
  keymap_hash TEXT NOT NULL,
  endpoint_kind TEXT NOT NULL,
  compat_fingerprint TEXT NOT NULL,
  stage INTEGER NOT NULL,
  filter TEXT NOT NULL,
  layer INTEGER NOT NULL,
  position INTEGER NOT NULL,
  behavior TEXT NOT NULL,
  strokes INTEGER NOT NULL,
  errors INTEGER NOT NULL,
  layer_tap INTEGER NOT NULL,
  hrm_hold INTEGER NOT NULL,
  hrm_tap INTEGER NOT NULL,
  wrong_layer INTEGER NOT NULL,
  wrong_key INTEGER NOT NULL,
  interval_sum INTEGER NOT NULL,
  interval_count INTEGER NOT NULL,
  PRIMARY KEY (day, logical_keyboard_id, keymap_hash, endpoint_kind, compat_fingerprint, stage, filter, layer, position)
);
CREATE TABLE bigram_stats_daily (
  day TEXT NOT NULL,
  logical_keyboard_id TEXT NOT NULL,
  keymap_hash TEXT NOT NULL,
  endpoint_kind TEXT NOT NULL,
  compat_fingerprint TEXT NOT NULL,
  bigram TEXT NOT NULL,
  strokes INTEGER NOT NULL,
  errors INTEGER NOT NULL,
  interval_sum INTEGER NOT NULL,
  interval_count INTEGER NOT NULL,
  PRIMARY KEY (day, logical_keyboard_id, keymap_hash, endpoint_kind, compat_fingerprint, bigram)
);
CREATE TABLE practice_profiles (
  logical_keyboard_id TEXT PRIMARY KEY,
  stage_open INTEGER NOT NULL DEFAULT 1 CHECK (stage_open BETWEEN 1 AND 6),
  passes TEXT NOT NULL DEFAULT '{}',
  updated_at INTEGER NOT NULL
);
)sql";

// One firmware_state row per keyboard and side points at a current and a previous image. Deleting
// an image clears those pointers but deletes the firmware_lkg rows that name it. Deleting a bundle
// only clears bundle_id on its images. firmware_images is indexed by uf2_sha256, but the schema
// does not make that column unique, and the same holds for file_name. shelf and studio are plain
// integers, with only shelf held to 0 or 1 by a CHECK.
constexpr char kVersion3[] = R"sql(
CREATE TABLE firmware_bundles (
  id INTEGER PRIMARY KEY,
  build_id TEXT NOT NULL UNIQUE,
  built_at TEXT NOT NULL,
  manifest TEXT NOT NULL,
  imported_at INTEGER NOT NULL,
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE firmware_images (
  id INTEGER PRIMARY KEY,
  bundle_id INTEGER REFERENCES firmware_bundles(id) ON DELETE SET NULL,
  shelf INTEGER NOT NULL CHECK (shelf IN (0, 1)),
  file_name TEXT NOT NULL,
  uf2_sha256 TEXT NOT NULL,
  app_hash TEXT NOT NULL,
  target_keyboard TEXT NOT NULL DEFAULT '',
  side TEXT NOT NULL CHECK (side IN ('left', 'right')),
  kind TEXT NOT NULL CHECK (kind IN ('normal', 'settings_reset')),
  size INTEGER NOT NULL,
  blocks INTEGER NOT NULL,
  family INTEGER NOT NULL,
  address_start INTEGER NOT NULL,
  address_end INTEGER NOT NULL,
  build_fingerprint TEXT,
  fingerprint_version INTEGER,
  zmk_commit TEXT,
  studio INTEGER NOT NULL DEFAULT 0,
  keymap_hash TEXT,
  imported_at INTEGER NOT NULL,
  note TEXT NOT NULL DEFAULT ''
);
CREATE INDEX firmware_images_by_sha ON firmware_images(uf2_sha256);
CREATE TABLE firmware_state (
  logical_keyboard_id TEXT NOT NULL,
  side TEXT NOT NULL CHECK (side IN ('left', 'right')),
  current_image_id INTEGER REFERENCES firmware_images(id) ON DELETE SET NULL,
  current_at INTEGER,
  previous_image_id INTEGER REFERENCES firmware_images(id) ON DELETE SET NULL,
  previous_at INTEGER,
  installed_content TEXT NOT NULL DEFAULT 'unknown' CHECK (installed_content IN ('match', 'no_match', 'unknown')),
  installed_matches TEXT NOT NULL DEFAULT '[]',
  installed_read_at INTEGER,
  PRIMARY KEY (logical_keyboard_id, side)
);
CREATE TABLE firmware_lkg (
  logical_keyboard_id TEXT NOT NULL,
  side TEXT NOT NULL CHECK (side IN ('left', 'right')),
  image_id INTEGER NOT NULL REFERENCES firmware_images(id) ON DELETE CASCADE,
  marked_at INTEGER NOT NULL,
  PRIMARY KEY (logical_keyboard_id, side, image_id)
);
)sql";

// The ten new session columns are nullable and come after keep_events, at column ids 19 to 28, so
// rows saved earlier read NULL in them. The closing UPDATE statements rewrite the stored filter
// word 'romaji' as 'jp' in sessions, in the daily key counters and in the practice.filter setting.
// Code reading this version therefore sees only 'jp'. The new index serves lookups by keyboard and
// completion, ordered by start time.
constexpr char kVersion4[] = R"sql(
ALTER TABLE sessions ADD COLUMN length_mode TEXT;
ALTER TABLE sessions ADD COLUMN xp INTEGER;
ALTER TABLE sessions ADD COLUMN ime_name TEXT;
ALTER TABLE sessions ADD COLUMN target_chars INTEGER;
ALTER TABLE sessions ADD COLUMN first_commit_x10 INTEGER;
ALTER TABLE sessions ADD COLUMN corrections INTEGER;
ALTER TABLE sessions ADD COLUMN commits INTEGER;
ALTER TABLE sessions ADD COLUMN commit_ms INTEGER;
ALTER TABLE sessions ADD COLUMN romaji_errors INTEGER;
ALTER TABLE sessions ADD COLUMN candidate_opens INTEGER;
CREATE INDEX sessions_by_completed ON sessions(logical_keyboard_id, completed, started_at);
CREATE TABLE kana_errors (
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  kana TEXT NOT NULL,
  errors INTEGER NOT NULL,
  PRIMARY KEY (session_id, kana)
);
CREATE TABLE stage_opened (
  logical_keyboard_id TEXT NOT NULL,
  stage INTEGER NOT NULL,
  opened_at INTEGER NOT NULL,
  PRIMARY KEY (logical_keyboard_id, stage)
);
UPDATE sessions SET filter = 'jp' WHERE filter = 'romaji';
UPDATE key_stats_daily SET filter = 'jp' WHERE filter = 'romaji';
UPDATE settings SET value = 'jp' WHERE key = 'practice.filter' AND value = 'romaji';
)sql";

// Running sums of the daily counters, so the pages need not add up a year of daily rows each time
// they are shown: all-time per key and per pair, and per key and day without the finer columns
// (keymap, connection, stage, filter). Saving a round adds to them in the same transaction as to
// the daily counters; this step fills them from the daily counters already kept. A key's
// behaviour is the one of the daily row created last, which behavior_row names. The two partial
// indexes hold only the keystrokes the today page counts (capital letters, physical keystrokes),
// so it need not visit every stored keystroke; the queries repeat their conditions word for word.
constexpr char kVersion5[] = R"sql(
CREATE TABLE key_stats_total (
  logical_keyboard_id TEXT NOT NULL,
  compat_fingerprint TEXT NOT NULL,
  layer INTEGER NOT NULL,
  position INTEGER NOT NULL,
  behavior TEXT NOT NULL,
  behavior_row INTEGER NOT NULL,
  strokes INTEGER NOT NULL,
  errors INTEGER NOT NULL,
  layer_tap INTEGER NOT NULL,
  hrm_hold INTEGER NOT NULL,
  hrm_tap INTEGER NOT NULL,
  wrong_layer INTEGER NOT NULL,
  wrong_key INTEGER NOT NULL,
  interval_sum INTEGER NOT NULL,
  interval_count INTEGER NOT NULL,
  PRIMARY KEY (logical_keyboard_id, compat_fingerprint, layer, position)
) WITHOUT ROWID;
CREATE TABLE key_stats_by_day (
  logical_keyboard_id TEXT NOT NULL,
  day TEXT NOT NULL,
  compat_fingerprint TEXT NOT NULL,
  layer INTEGER NOT NULL,
  position INTEGER NOT NULL,
  strokes INTEGER NOT NULL,
  errors INTEGER NOT NULL,
  layer_tap INTEGER NOT NULL,
  hrm_hold INTEGER NOT NULL,
  hrm_tap INTEGER NOT NULL,
  wrong_layer INTEGER NOT NULL,
  wrong_key INTEGER NOT NULL,
  interval_sum INTEGER NOT NULL,
  interval_count INTEGER NOT NULL,
  PRIMARY KEY (logical_keyboard_id, day, compat_fingerprint, layer, position)
) WITHOUT ROWID;
CREATE TABLE bigram_stats_total (
  logical_keyboard_id TEXT NOT NULL,
  compat_fingerprint TEXT NOT NULL,
  bigram TEXT NOT NULL,
  strokes INTEGER NOT NULL,
  errors INTEGER NOT NULL,
  interval_sum INTEGER NOT NULL,
  interval_count INTEGER NOT NULL,
  PRIMARY KEY (logical_keyboard_id, compat_fingerprint, bigram)
) WITHOUT ROWID;
INSERT INTO key_stats_total (logical_keyboard_id, compat_fingerprint, layer, position, behavior, behavior_row,
  strokes, errors, layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, interval_sum, interval_count)
SELECT logical_keyboard_id, compat_fingerprint, layer, position, behavior, max(rowid), sum(strokes), sum(errors),
  sum(layer_tap), sum(hrm_hold), sum(hrm_tap), sum(wrong_layer), sum(wrong_key), sum(interval_sum),
  sum(interval_count)
FROM key_stats_daily GROUP BY logical_keyboard_id, compat_fingerprint, layer, position;
INSERT INTO key_stats_by_day (logical_keyboard_id, day, compat_fingerprint, layer, position, strokes, errors,
  layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, interval_sum, interval_count)
SELECT logical_keyboard_id, day, compat_fingerprint, layer, position, sum(strokes), sum(errors), sum(layer_tap),
  sum(hrm_hold), sum(hrm_tap), sum(wrong_layer), sum(wrong_key), sum(interval_sum), sum(interval_count)
FROM key_stats_daily GROUP BY logical_keyboard_id, day, compat_fingerprint, layer, position;
INSERT INTO bigram_stats_total (logical_keyboard_id, compat_fingerprint, bigram, strokes, errors, interval_sum,
  interval_count)
SELECT logical_keyboard_id, compat_fingerprint, bigram, sum(strokes), sum(errors), sum(interval_sum),
  sum(interval_count)
FROM bigram_stats_daily GROUP BY logical_keyboard_id, compat_fingerprint, bigram;
CREATE INDEX key_events_capitals ON key_events(session_id, kind)
  WHERE length(expected) = 1 AND expected BETWEEN 'A' AND 'Z';
CREATE INDEX key_events_physical ON key_events(session_id, hand) WHERE kind = 'physical';
)sql";

// Version numbers run from 1 to 5 with no gap, in the order the blocks must run. In the fifth
// block's fill, SQLite takes the bare behavior column from the row holding max(rowid), so behavior
// and behavior_row describe the same daily row. The per-day sums leave keymap_hash, endpoint_kind,
// stage, filter and behavior out of the grouping, which adds the rows that differ only in those
// columns together.
constexpr MigrationStep kSteps[] = {
    {1, kVersion1},
    {2, kVersion2},
    {3, kVersion3},
    {4, kVersion4},
    {5, kVersion5},
};

}  // namespace

// Returning the array as a span copies nothing. The array has static storage, so the span stays
// valid for the whole run.
std::span<const MigrationStep> SchemaSteps() { return kSteps; }

}  // namespace fg
