#include "platform/video/MovieFile.h"

#include "core/foundation/Numbers.h"
#include "core/foundation/Text.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cctype>
#include <mutex>

namespace orrinel::moviefile {

using numbers::fixedDigits;

std::optional<Date> parseCreationTime(std::string_view text) {
    // yyyy-mm-ddThh:mm:ss[.fraction][Z|±hh:mm|±hhmm]
    auto year = fixedDigits(text, 0, 4), month = fixedDigits(text, 5, 2), day = fixedDigits(text, 8, 2);
    auto hour = fixedDigits(text, 11, 2), minute = fixedDigits(text, 14, 2);
    auto second = fixedDigits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    size_t at = 19;
    double fraction = 0;
    if (at < text.size() && text[at] == '.') {
        size_t end = at + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        fraction = numbers::parseDouble("0" + std::string(text.substr(at, end - at))).value_or(0);
        at = end;
    }
    int offsetMinutes = 0;
    if (at < text.size()) {
        std::string_view zone = text.substr(at);
        if (zone == "Z" || zone == "z") {
            offsetMinutes = 0;
        } else if ((zone[0] == '+' || zone[0] == '-') && (zone.size() == 6 || zone.size() == 5)) {
            auto zh = fixedDigits(zone, 1, 2);
            auto zm = zone.size() == 6 ? fixedDigits(zone, 4, 2) : fixedDigits(zone, 3, 2);
            if (!zh || !zm || (zone.size() == 6 && zone[3] != ':')) {
                return std::nullopt;
            }
            offsetMinutes = (*zh * 60 + *zm) * (zone[0] == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    auto date = makeDate(*year, *month, *day, *hour, *minute, *second + fraction, "UTC");
    if (!date) {
        return std::nullopt;
    }
    return date->adding(-60.0 * offsetMinutes);
}

std::optional<MovieInfo> read(const std::filesystem::path& file) {
    static std::once_flag once;
    // libavformat narrates what it probes on standard error.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });

    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, file.c_str(), nullptr, nullptr) != 0 || !context) {
        return std::nullopt;
    }
    MovieInfo info;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(context->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        std::string key = entry->key;
        std::transform(key.begin(), key.end(), key.begin(), text::asciiLower);
        std::string value = entry->value ? entry->value : "";
        if (!text::isValidUtf8(value)) {
            // Containers promise UTF-8; an old file that broke the promise most likely meant Latin-1.
            std::string latin1;
            for (unsigned char byte : value) {
                text::appendCodePoint(latin1, byte);
            }
            value = std::move(latin1);
        }
        info.tags.emplace_back(std::move(key), std::move(value));
    }
    if (const AVDictionaryEntry* created = av_dict_get(context->metadata, "creation_time", nullptr, 0)) {
        info.creationTime = parseCreationTime(created->value ? created->value : "");
    }
    if (context->duration != AV_NOPTS_VALUE && context->duration >= 0) {
        info.durationSeconds = static_cast<double>(context->duration) / AV_TIME_BASE;
    }
    avformat_close_input(&context);
    return info;
}

} // namespace orrinel::moviefile
