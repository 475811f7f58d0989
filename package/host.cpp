/*
 * Passes each call on to the matching operation of the host table, with the table's own context as
 * first argument, once both the table and that operation are known to be set. Reports are dropped
 * when nobody takes them, while questions fall back to a refusal.
 */
#include "package/host.h"

namespace morvanta {

// With no operation to ask, the answer is false, so the work counts as not cancelled.
bool host_cancel_requested(const Host *host) {
    return host && host->cancel_requested && host->cancel_requested(host->context);
}

void host_set_progress_range(const Host *host, uint32_t total) {
    if (host && host->set_progress_range) host->set_progress_range(host->context, total);
}

void host_set_progress(const Host *host, uint32_t done) {
    if (host && host->set_progress) host->set_progress(host->context, done);
}

void host_set_status(const Host *host, Activity activity, const char *subject) {
    if (host && host->set_status) host->set_status(host->context, activity, subject);
}

OverwriteChoice host_ask_overwrite(const Host *host, const char *file_name, bool skip_offered) {
    if (host && host->ask_overwrite) return host->ask_overwrite(host->context, file_name, skip_offered);
    return OverwriteChoice::Cancel;  // nobody to ask: never replace a file unasked
}

bool host_confirm(const Host *host, Question question, const char *file_name) {
    if (host && host->confirm) return host->confirm(host->context, question, file_name);
    return false;
}

// False stands for Cancel here, so a caller that tries again on true stops when there is nobody to
// ask.
bool host_retry(const Host *host, Question question, const char *volume_name) {
    if (host && host->retry) return host->retry(host->context, question, volume_name);
    return false;
}

void host_show_message(const Host *host, const char *caption, const char *text, BoxIcon icon,
                       BoxModality modality) {
    if (host && host->show_message) host->show_message(host->context, caption, text, icon, modality);
}

}  // namespace morvanta
