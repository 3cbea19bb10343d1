#include "tests/support/extraction/PdfWriter.h"

#include "core/foundation/Text.h"
#include "tests/support/extraction/FileFixtures.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace orrinel::testing {
namespace {

std::string literal(const std::string& text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + ")";
}

// Page text goes through WinAnsi, which matches Latin-1 for the letters the tests use.
std::string latin1(const std::string& utf8) {
    std::string out;
    for (char32_t c : text::decode(utf8)) {
        out += c < 256 ? static_cast<char>(c) : '?';
    }
    return out;
}

// Information entries are text strings: ASCII as it is, anything else as UTF-16BE with a byte-order mark.
std::string textString(const std::string& utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) {
        ascii = ascii && c < 0x80;
    }
    if (ascii) {
        return literal(utf8);
    }
    std::string out = "<FEFF";
    for (char32_t c : text::decode(utf8)) {
        auto unit = [&](unsigned u) { out += fmt::format("{:04X}", u); };
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(static_cast<unsigned>(c));
        }
    }
    return out + ">";
}

} // namespace

PdfWriter& PdfWriter::addTextPage(std::vector<std::string> lines) {
    pages.push_back(Page{std::move(lines), std::nullopt});
    return *this;
}

PdfWriter& PdfWriter::addPicturePage(Bitmap picture) {
    pages.push_back(Page{{}, std::move(picture)});
    return *this;
}

std::string PdfWriter::bytes() const {
    std::vector<std::string> objects; // object n is objects[n - 1]
    auto add = [&](std::string body) {
        objects.push_back(std::move(body));
        return static_cast<int>(objects.size());
    };
    int catalog = add("");
    int pagesObject = add("");
    int font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::vector<int> kids;
    for (const auto& page : pages) {
        std::string content;
        std::string resources = fmt::format("<< /Font << /F1 {} 0 R >>", font);
        if (page.picture) {
            const Bitmap& picture = *page.picture;
            std::string samples(picture.pixels.begin(), picture.pixels.end());
            int image =
                add(fmt::format("<< /Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace {} "
                                "/BitsPerComponent 8 /Length {} >>\nstream\n{}\nendstream",
                                picture.width, picture.height,
                                picture.format == Bitmap::Format::gray ? "/DeviceGray" : "/DeviceRGB",
                                samples.size(), samples));
            resources += fmt::format(" /XObject << /Im1 {} 0 R >>", image);
            content = fmt::format("q {} 0 0 {} 0 0 cm /Im1 Do Q", pageWidth, pageHeight);
        } else if (!page.lines.empty()) {
            content = "BT /F1 24 Tf 28 TL 72 " + std::to_string(static_cast<int>(pageHeight - 100)) + " Td";
            for (const auto& line : page.lines) {
                content += " " + literal(latin1(line)) + " Tj T*";
            }
            content += " ET";
        }
        resources += " >>";
        int stream = add(fmt::format("<< /Length {} >>\nstream\n{}\nendstream", content.size(), content));
        kids.push_back(add(fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 {} {}] /Resources {} "
                                       "/Contents {} 0 R >>",
                                       pagesObject, pageWidth, pageHeight, resources, stream)));
    }
    objects[catalog - 1] = fmt::format("<< /Type /Catalog /Pages {} 0 R >>", pagesObject);
    std::string kidList;
    for (int kid : kids) {
        kidList += fmt::format("{} 0 R ", kid);
    }
    objects[pagesObject - 1] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kidList, kids.size());
    int infoObject = 0;
    if (!info.empty()) {
        std::string body = "<<";
        for (const auto& [key, value] : info) {
            body += " /" + key + " " + textString(value);
        }
        infoObject = add(body + " >>");
    }

    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
    }
    size_t xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    for (size_t offset : offsets) {
        out += fmt::format("{:010} 00000 n \n", offset);
    }
    out += fmt::format("trailer\n<< /Size {} /Root {} 0 R", objects.size() + 1, catalog);
    if (infoObject) {
        out += fmt::format(" /Info {} 0 R", infoObject);
    }
    out += fmt::format(" >>\nstartxref\n{}\n%%EOF\n", xref);
    return out;
}

void PdfWriter::write(const std::filesystem::path& file) const {
    writeFile(file, bytes());
}

} // namespace orrinel::testing
