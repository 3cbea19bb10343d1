/*
 * Looks up one entry in the bundle's information and judges its value; a null or non-string value
 * counts as no key.
 */
#include "app/shell/Updater.h"

namespace orrinel {

bool Updater::hasPublicKey(const BundleInformation& bundle) {
    return isUsablePublicKey(bundle.value(publicKeyEntry));
}

bool Updater::isUsablePublicKey(const json::Value* value) {
    if (!value || !value->is_string()) {
        return false;
    }
    const auto& text = value->get_ref<const std::string&>();
    return !text.empty() && !text.starts_with("$(");
}

} // namespace orrinel
