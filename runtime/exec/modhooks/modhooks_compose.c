/* Two mod providers presented as one table: lists are concatenated, an
 * operation on a package goes to the provider that owns it, and the last
 * provider that failed answers for the error text. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/exec/modhooks/modhooks.h"

/* Counts the records alive in one nest of compositions, not the providers in it. */
enum { COMPOSE_LIMIT = 16 };

/* The record is the context of its own table, so each slot function gets back to both providers
   through ctx. The providers are borrowed and must outlive the table. */
typedef struct Composition {
  const RecompLauncherCModProvider* a;
  const RecompLauncherCModProvider* b;
  /* Set when a noted operation returns 0 and not cleared by a later success, so it names the
     latest failure. Null until then. */
  const RecompLauncherCModProvider* failed;
  RecompLauncherCModProvider table;
} Composition;

/* Static storage keeps the returned tables at fixed addresses, which in_use depends on. */
static Composition g_compositions[COMPOSE_LIMIT];
static int g_composition_count;

#define C(ctx) ((Composition*)(ctx))

/* Asks the provider afresh on each call, so ownership follows installs and removals without any
   cache to keep in step. The price is a walk through its lists for each forwarded operation. */
static bool has_package(const RecompLauncherCModProvider* p, const char* id) {
  if (!p || !id) return false;
  if (p->package_count && p->package_get) {
    const int n = p->package_count(p->context);
    for (int i = 0; i < n; i++) {
      RecompLauncherCModPackage pkg;
      memset(&pkg, 0, sizeof pkg);
      /* The comparison stops at the size of the id field, so an id that fills it without a
         terminator is not read past its end. */
      if (p->package_get(p->context, i, &pkg) && !strncmp(pkg.id, id, sizeof pkg.id)) return true;
    }
  }
  /* A provider may list features without listing their package, so a feature's package id also
     proves ownership. */
  if (p->feature_count && p->feature_get) {
    const int n = p->feature_count(p->context);
    for (int i = 0; i < n; i++) {
      RecompLauncherCModFeature f;
      memset(&f, 0, sizeof f);
      if (p->feature_get(p->context, i, &f) && !strncmp(f.package_id, id, sizeof f.package_id)) return true;
    }
  }
  return false;
}

/* When both providers hold the same id, a answers and b's package is out of reach for the
   forwarded operations. NULL means neither lists it. */
static const RecompLauncherCModProvider* owner(void* ctx, const char* id) {
  if (has_package(C(ctx)->a, id)) return C(ctx)->a;
  if (has_package(C(ctx)->b, id)) return C(ctx)->b;
  return NULL;
}

/* Passes the result through unchanged, so a call can be wrapped where it is returned. Only 0
   counts as failure. */
static int32_t noted(void* ctx, const RecompLauncherCModProvider* p, int32_t result) {
  if (!result) C(ctx)->failed = p;
  return result;
}

/* ---- concatenated lists ---- */

#define LIST(count_slot, get_slot, out_type)                                                             \
  static int32_t count_slot##_both(void* ctx) {                                                              \
    const RecompLauncherCModProvider *a = C(ctx)->a, *b = C(ctx)->b;                                     \
    return (a->count_slot ? a->count_slot(a->context) : 0) + (b->count_slot ? b->count_slot(b->context) : 0); \
  }                                                                                                      \
  static int32_t get_slot##_both(void* ctx, int32_t index, out_type out) {                                       \
    const RecompLauncherCModProvider *a = C(ctx)->a, *b = C(ctx)->b;                                     \
    const int32_t na = a->count_slot ? a->count_slot(a->context) : 0;                                    \
    const int32_t nb = b->count_slot ? b->count_slot(b->context) : 0;                                    \
    if (index < 0 || index >= na + nb) return 0;                                                         \
    if (index < na) return a->get_slot ? a->get_slot(a->context, index, out) : 0;                        \
    return b->get_slot ? b->get_slot(b->context, index - na, out) : 0;                                   \
  }

/* Each use makes a count function and a get function. Entries of a come first: with 3 in a and 2
   in b, index 4 is entry 1 of b, and index 5 gives 0. Counts are asked again on each get, so an
   index holds only while neither list changes. */
LIST(package_count, package_get, RecompLauncherCModPackage*)
LIST(feature_count, feature_get, RecompLauncherCModFeature*)
LIST(load_error_count, load_error_get, RecompLauncherCModIssue*)

/* ---- forwarded to the owner ---- */

#define OWNER(ctx, id) const RecompLauncherCModProvider* p = owner(ctx, id)

static int32_t package_option_get_f(void* ctx, const char* id, int32_t index, RecompLauncherCModOption* out) {
  /* The lookup takes the composed context, but the call below must pass p->context, the provider's
     own. If p is itself a composition, its table looks for the owner again one level down. */
  OWNER(ctx, id);
  return p && p->package_option_get ? p->package_option_get(p->context, id, index, out) : 0;
}
static int32_t package_option_choice_get_f(void* ctx, const char* id, const char* option, int32_t index,
                                           RecompLauncherCModChoice* out) {
  /* An unknown package and a provider without this slot give the same 0, and neither is noted as a
     failure, since reads leave the error text alone. */
  OWNER(ctx, id);
  return p && p->package_option_choice_get ? p->package_option_choice_get(p->context, id, option, index, out) : 0;
}
static int32_t version_count_f(void* ctx, const char* id) {
  /* No owner gives a count of 0, so a caller looping over versions does nothing. */
  OWNER(ctx, id);
  return p && p->version_count ? p->version_count(p->context, id) : 0;
}
static int32_t version_get_f(void* ctx, const char* id, int32_t index, RecompLauncherCModVersion* out) {
  OWNER(ctx, id);
  return p && p->version_get ? p->version_get(p->context, id, index, out) : 0;
}
static int32_t feature_option_get_f(void* ctx, const char* id, const char* feature, int32_t index,
                                    RecompLauncherCModOption* out) {
  OWNER(ctx, id);
  return p && p->feature_option_get ? p->feature_option_get(p->context, id, feature, index, out) : 0;
}
static int32_t feature_choice_get_f(void* ctx, const char* id, const char* feature, const char* option, int32_t index,
                                    RecompLauncherCModChoice* out) {
  OWNER(ctx, id);
  return p && p->feature_choice_get ? p->feature_choice_get(p->context, id, feature, option, index, out) : 0;
}
/* The package id comes first here too, so the owner answers. */
static uint32_t feature_issue_count_f(void* ctx, const char* id, const char* feature) {
  /* The owner is chosen by package id alone; whether it has the named feature is for that provider
     to answer. */
  OWNER(ctx, id);
  return p && p->feature_issue_count ? p->feature_issue_count(p->context, id, feature) : 0;
}
static int32_t feature_issue_get_f(void* ctx, const char* id, const char* feature, int32_t index,
                                   RecompLauncherCModIssue* out) {
  OWNER(ctx, id);
  return p && p->feature_issue_get ? p->feature_issue_get(p->context, id, feature, index, out) : 0;
}
static int32_t feature_resource_count_f(void* ctx, const char* id, const char* feature) {
  OWNER(ctx, id);
  return p && p->feature_resource_count ? p->feature_resource_count(p->context, id, feature) : 0;
}
static int32_t feature_resource_get_f(void* ctx, const char* id, const char* feature, int32_t index,
                                      RecompLauncherCModResource* out) {
  OWNER(ctx, id);
  return p && p->feature_resource_get ? p->feature_resource_get(p->context, id, feature, index, out) : 0;
}

/* Changes: a refusal makes the owner the last failing provider. */
/* A package no list shows (a folder set aside as a load error) is offered
 * to each provider in turn; one that does not hold it refuses. */
static int32_t remove_f(void* ctx, const char* id, const char* version) {
  OWNER(ctx, id);
  /* Once an owner is known, the other provider is not tried, even when the owner refuses or has no
     remove slot. */
  if (p) return p->remove ? noted(ctx, p, p->remove(p->context, id, version)) : 0;
  const RecompLauncherCModProvider* in_turn[2] = {C(ctx)->a, C(ctx)->b};
  int32_t removed = 0;
  /* Stops at the first provider that removes the package. If a refuses and b succeeds the result
     is 1, though a stays noted as the last failure; if both refuse, b is the one noted. */
  for (int i = 0; i < 2 && !removed; i++)
    if (in_turn[i]->remove) removed = noted(ctx, in_turn[i], in_turn[i]->remove(in_turn[i]->context, id, version));
  return removed;
}
/* A missing owner or slot returns 0 without touching failed, so last_error may then still give an
   earlier failure's text, or an empty one. */
static int32_t enable_f(void* ctx, const char* id, int32_t enabled) {
  OWNER(ctx, id);
  return p && p->enable ? noted(ctx, p, p->enable(p->context, id, enabled)) : 0;
}
static int32_t select_f(void* ctx, const char* id, const char* version) {
  OWNER(ctx, id);
  return p && p->select ? noted(ctx, p, p->select(p->context, id, version)) : 0;
}
static int32_t set_option_f(void* ctx, const char* id, const char* key, const char* value) {
  /* The key is not looked at here; the package id alone settles which provider stores the value. */
  OWNER(ctx, id);
  return p && p->set_option ? noted(ctx, p, p->set_option(p->context, id, key, value)) : 0;
}
static int32_t feature_enable_f(void* ctx, const char* id, const char* feature, int32_t enabled) {
  /* Goes to the owner of the package, so two packages may use the same feature name without being
     mixed up. */
  OWNER(ctx, id);
  return p && p->feature_enable ? noted(ctx, p, p->feature_enable(p->context, id, feature, enabled)) : 0;
}
static int32_t feature_set_option_f(void* ctx, const char* id, const char* feature, const char* key,
                                    const char* value) {
  OWNER(ctx, id);
  return p && p->feature_set_option ? noted(ctx, p, p->feature_set_option(p->context, id, feature, key, value))
                                    : 0;
}
static int32_t feature_resource_set_path_f(void* ctx, const char* id, const char* feature, const char* resource,
                                           const char* path) {
  OWNER(ctx, id);
  return p && p->feature_resource_set_path
             ? noted(ctx, p, p->feature_resource_set_path(p->context, id, feature, resource, path))
             : 0;
}

/* A new archive has no owner yet, so the choice rests on the slots: b when it can install, else a,
   else failure. A refusal by b is final; the archive is not then offered to a. */
static int32_t install_f(void* ctx, const char* archive) {
  const RecompLauncherCModProvider* p = C(ctx)->b->install ? C(ctx)->b : C(ctx)->a->install ? C(ctx)->a : NULL;
  return p ? noted(ctx, p, p->install(p->context, archive)) : 0;
}

/* Both in turn; a missing slot counts as success. */
static int32_t commit_f(void* ctx, const char* image_path) {
  /* Both results are computed before they are combined, so b commits even when a failed. A single
     && over the calls would skip b. When both fail, last_error answers for b. */
  const RecompLauncherCModProvider *a = C(ctx)->a, *b = C(ctx)->b;
  const int32_t ra = a->commit ? noted(ctx, a, a->commit(a->context, image_path)) : 1;
  const int32_t rb = b->commit ? noted(ctx, b, b->commit(b->context, image_path)) : 1;
  return ra && rb;
}
static int32_t commit_staged_f(void* ctx, const void* argument) {
  /* Same rule as commit_f, with the argument handed unread to both providers. */
  const RecompLauncherCModProvider *a = C(ctx)->a, *b = C(ctx)->b;
  const int32_t ra = a->commit_staged ? noted(ctx, a, a->commit_staged(a->context, argument)) : 1;
  const int32_t rb = b->commit_staged ? noted(ctx, b, b->commit_staged(b->context, argument)) : 1;
  return ra && rb;
}

/* Turns a missing failure, slot or text into an empty string, so callers never get NULL. The text
   is asked for now, not when the failure happened, and belongs to the provider. */
static const char* last_error_f(void* ctx) {
  const RecompLauncherCModProvider* p = C(ctx)->failed;
  const char* text = p && p->last_error ? p->last_error(p->context) : NULL;
  return text ? text : "";
}

/* Compares table addresses, and only among records counted at present, so a table left from before
   a restart of the registry may not be recognised. */
static bool in_use(const RecompLauncherCModProvider* p) {
  for (int i = 0; i < g_composition_count; i++)
    if (p == &g_compositions[i].table) return true;
  return false;
}

/* With one provider missing, the other is handed back as it is and no record is used. */
const RecompLauncherCModProvider* mods_provider_compose(const RecompLauncherCModProvider* a,
                                                         const RecompLauncherCModProvider* b) {
  if (!a) return b;
  if (!b) return a;
  Composition* c;
  /* An input that is one of our tables must keep its record, so the result goes in a fresh one.
     Composing A with B fills record 0; composing that table with C fills record 1, which points
     into record 0. */
  if (g_composition_count > 0 && (in_use(a) || in_use(b))) {
    if (g_composition_count == COMPOSE_LIMIT) {
      fputs("Too many composed Mods providers\n", stderr);
      abort();
    }
    c = &g_compositions[g_composition_count++];
  } else {
    /* Two plain providers: the registry starts over in its first record. */
    g_composition_count = 1;
    /* A table handed out earlier from this record now presents the new pair, so a caller must drop
       the old composition before composing two plain providers again. */
    c = &g_compositions[0];
  }
  /* Clears the failure left by a former use, and any table slot not set below stays null. */
  memset(c, 0, sizeof *c);
  c->a = a;
  c->b = b;
  RecompLauncherCModProvider* t = &c->table;
  /* Slot functions cast this back to a Composition, so the table must be called with its own
     context. */
  t->context = c;
  t->package_count = package_count_both;
  t->package_get = package_get_both;
  t->package_option_get = package_option_get_f;
  t->package_option_choice_get = package_option_choice_get_f;
  t->version_count = version_count_f;
  t->version_get = version_get_f;
  t->install = install_f;
  t->remove = remove_f;
  t->enable = enable_f;
  t->select = select_f;
  t->set_option = set_option_f;
  t->commit = commit_f;
  t->last_error = last_error_f;
  t->feature_count = feature_count_both;
  t->feature_get = feature_get_both;
  t->feature_option_get = feature_option_get_f;
  t->feature_choice_get = feature_choice_get_f;
  t->feature_enable = feature_enable_f;
  t->feature_set_option = feature_set_option_f;
  t->feature_issue_count = feature_issue_count_f;
  t->feature_issue_get = feature_issue_get_f;
  /* Copied once here, not forwarded: a later change in a provider does not show. The choice
     prefers b, as install_f does, though each falls back by its own field. */
  t->archive_extension = b->archive_extension ? b->archive_extension : a->archive_extension;
  t->archive_label = b->archive_label ? b->archive_label : a->archive_label;
  /* Left null when neither provider has it, so a caller can test for staged commits. The other
     operations are filled in regardless and settle a missing slot when called. */
  t->commit_staged = a->commit_staged || b->commit_staged ? commit_staged_f : NULL;
  t->feature_resource_count = feature_resource_count_f;
  t->feature_resource_get = feature_resource_get_f;
  t->feature_resource_set_path = feature_resource_set_path_f;
  t->load_error_count = load_error_count_both;
  t->load_error_get = load_error_get_both;
  return t;
}
