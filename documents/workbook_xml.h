// The XML parts of a workbook read with expat, as a stream of blocks: a reader gets
// start(element, attributes), end(element) and text(value), and where in the part's bytes the
// tag it is told of stands, so that an editor can copy what it does not change byte for byte.
// Internal to the readers and the editors of workbooks.
#pragma once

#include "documents/zip_package.h"

#include <expat.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimelan::documents::workbook {

inline constexpr std::string_view kDamaged = "файл повреждён";

// Reading failed; what() is the reason for the clerk. Caught where a workbook is read or
// edited, never thrown out of the documents library.
struct WorkbookError : std::exception {
    explicit WorkbookError(std::string text) : reason(std::move(text)) {}
    const char* what() const noexcept override { return reason.c_str(); }
    std::string reason;
};

// A name as the part writes it, split at its first ':' into the namespace prefix and the local
// name: the readers know the prefixes that the formats' writers use.
struct XmlName {
    std::string_view ns;
    std::string_view name;
};

inline XmlName SplitName(std::string_view qualified) {
    const std::size_t colon = qualified.find(':');
    if (colon == std::string_view::npos)
        return {{}, qualified};
    return {qualified.substr(0, colon), qualified.substr(colon + 1)};
}

// The attributes of the element being started, their values decoded.
class Attributes {
public:
    // expat's list: name, value, name, value, ..., nullptr.
    void assign(const XML_Char** attributes) {
        m_items.clear();
        for (const XML_Char** a = attributes; *a; a += 2)
            m_items.push_back({a[0], SplitName(a[0]), a[1]});
    }
    // The value of ns:name; nullptr when the element has none.
    const std::string* get(std::string_view ns, std::string_view name) const {
        for (const Item& item : m_items) {
            if (item.name.name == name && item.name.ns == ns)
                return &item.value;
        }
        return nullptr;
    }

    struct Item {
        std::string_view qualified;  // points into expat's list, which lives while the tag starts
        XmlName name;
        std::string value;
    };
    const std::vector<Item>& items() const { return m_items; }

private:
    std::vector<Item> m_items;
};

// Where the tag a reader is told of stands in the part: its first byte and its length (0 for
// the end of an element written <e/>).
struct XmlSpan {
    std::uint64_t at = 0;
    std::uint64_t size = 0;
};

// The readers' callbacks that most of them leave empty; `tag` is the span of the tag of the
// start() or end() being called.
struct XmlReader {
    void start(const XmlName&, const Attributes&) {}
    void end(const XmlName&) {}
    void text(std::string_view) {}
    XmlSpan tag;
};

// Turns expat's callbacks into the reader's. expat hands a run of text over in pieces (at
// references, line ends and the ends of its buffers), so the pieces are gathered and given once,
// before the next tag. An exception of the reader must not unwind through expat's C frames: it
// is kept, the parse is stopped, and it is thrown again once XML_Parse has returned. expat
// rejects what cannot be XML, an undecodable character reference among it, with an error rather
// than a crash; an internal entity that expands beyond measure is refused by it as well.
template <typename Reader>
class XmlStream {
public:
    explicit XmlStream(Reader& reader) : m_parser(XML_ParserCreate(nullptr)), m_reader(reader) {
        if (!m_parser)
            throw std::bad_alloc();
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), onStart, onEnd);
        XML_SetCharacterDataHandler(m_parser.get(), onText);
    }

    // The next bytes of the part; false once the root element has ended (what trails it is
    // not read).
    bool feed(std::string_view bytes) {
        if (m_done)
            return false;
        // expat copies what it is given into a buffer of its own: given in pieces of 1 MB,
        // that stays small.
        constexpr std::size_t kPiece = 1 << 20;
        for (std::size_t at = 0; at < bytes.size() && !m_done;) {
            const std::size_t size = std::min(kPiece, bytes.size() - at);
            const XML_Status status =
                XML_Parse(m_parser.get(), bytes.data() + at, static_cast<int>(size), XML_FALSE);
            check(status);
            at += size;
        }
        return !m_done;
    }
    // The part has ended: malformed XML, or a reader's failure, is thrown.
    void finish() {
        if (!m_done)
            check(XML_Parse(m_parser.get(), nullptr, 0, XML_TRUE));
        if (!m_done)
            throw WorkbookError(std::string(kDamaged));
    }

private:
    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& self = *static_cast<XmlStream*>(data);
        self.guarded([&] {
            self.giveText();
            self.m_attributes.assign(attributes);
            self.setSpan();
            self.m_reader.start(SplitName(name), self.m_attributes);
            ++self.m_depth;
        });
    }

    static void XMLCALL onEnd(void* data, const XML_Char* name) {
        auto& self = *static_cast<XmlStream*>(data);
        self.guarded([&] {
            self.giveText();
            self.setSpan();
            self.m_reader.end(SplitName(name));
            if (--self.m_depth == 0) {
                self.m_done = true;
                XML_StopParser(self.m_parser.get(), XML_FALSE);
            }
        });
    }

    static void XMLCALL onText(void* data, const XML_Char* text, int size) {
        auto& self = *static_cast<XmlStream*>(data);
        self.guarded([&] { self.m_text.append(text, static_cast<std::size_t>(size)); });
    }

    void setSpan() {
        m_reader.tag = {static_cast<std::uint64_t>(XML_GetCurrentByteIndex(m_parser.get())),
                        static_cast<std::uint64_t>(XML_GetCurrentByteCount(m_parser.get()))};
    }

    void check(XML_Status status) {
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_done && status != XML_STATUS_OK)
            throw WorkbookError(std::string(kDamaged));
    }

    template <typename Call>
    void guarded(Call call) {
        // expat may still call a handler after XML_StopParser.
        if (m_failure || m_done)
            return;
        try {
            call();
        } catch (...) {
            m_failure = std::current_exception();
            XML_StopParser(m_parser.get(), XML_FALSE);
        }
    }

    void giveText() {
        if (m_text.empty())
            return;
        m_reader.text(m_text);
        m_text.clear();
    }

    struct ParserFree {
        void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
    };
    std::unique_ptr<XML_ParserStruct, ParserFree> m_parser;
    Reader& m_reader;
    Attributes m_attributes;
    std::string m_text;
    int m_depth = 0;
    bool m_done = false;  // the root element has ended
    std::exception_ptr m_failure;
};

// A part read whole by the reader.
template <typename Reader>
void ParseXml(std::string_view xml, Reader& reader) {
    XmlStream<Reader> stream(reader);
    stream.feed(xml);
    stream.finish();
}

// A part of the package streamed through the reader; a missing part is an error with `missing`.
template <typename Reader>
void ParsePart(ZipPackage& package, std::uint64_t index, Reader& reader) {
    XmlStream<Reader> stream(reader);
    const std::optional<std::string> failure =
        package.read(index, [&](std::string_view block) { return stream.feed(block); });
    // An empty reason: the root element ended before the part did.
    if (failure && !failure->empty())
        throw WorkbookError(*failure);
    stream.finish();
}

inline std::optional<std::size_t> ReadSize(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

inline std::optional<double> ReadDouble(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Text escaped for XML content and for attribute values in double quotes.
inline void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace trimelan::documents::workbook
