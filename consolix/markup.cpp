/*
 * Interprets the console's tag markup: interpret pulls tokens from next, prints text runs and
 * turns tags into pushes and pops of the console's drawing state. next reads the view input_ from
 * pos_ and returns a default End token both at the end and on any malformed entity or tag, which
 * stops interpret at once. openTag always pushes before applying a style or colour, so each
 * closeTag pops one state.
 */
#include "consolix/markup.h"

#include "consolix/console.h"
#include "consolix/palette.h"

namespace consolix {

namespace {

struct StyleTag {
    std::string_view name;
    uint8_t flag;
};
constexpr StyleTag kStyleTags[] = {
    {"b", CSX_BOLD}, {"strong", CSX_BOLD}, {"u", CSX_UNDERLINE}, {"blink", CSX_BLINK}, {"shiny", CSX_SHINY}};

struct Entity {
    std::string_view name;
    std::string_view text;
};
constexpr Entity kEntities[] = {{"gt", ">"}, {"lt", "<"}, {"amp", "&"}};

constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }

} // namespace

void CCLInterpreter::interpret(std::string_view text) {
    input_ = text;
    pos_ = 0;
    for (;;) {
        const Token t = next();
        switch (t.kind) {
        case Token::Text: console_.print(t.text); break;
        case Token::OpenTag: openTag(t.text); break;
        case Token::CloseTag: closeTag(); break;
        case Token::SelfClosingTag:
            openTag(t.text);
            closeTag();
            break;
        case Token::End: return;
        }
    }
}

CCLInterpreter::Token CCLInterpreter::next() {
    const size_t n = input_.size();
    // A default Token is End, and each malformed case below returns one.
    if (pos_ >= n) return {};

    if (input_[pos_] == '&') {
        size_t i = pos_ + 1;
        while (i < n && isLower(input_[i])) ++i;
        // For "&gt;" the name is "gt"; a missing ';' or a non-lowercase character before it ends
        // the interpretation.
        if (i >= n || input_[i] != ';') return {};
        const std::string_view name = input_.substr(pos_ + 1, i - pos_ - 1);
        for (const Entity& e : kEntities) {
            if (e.name == name) {
                pos_ = i + 1;
                return {Token::Text, e.text};
            }
        }
        return {};
    }

    if (input_[pos_] == '<') {
        size_t i = pos_ + 1;
        const bool closing = i < n && input_[i] == '/';
        if (closing) ++i;
        const size_t nameStart = i;
        while (i < n && input_[i] != '>' && input_[i] != '/') ++i;
        if (i >= n) return {}; // no '>' (or '<' / "</" at the very end)
        const std::string_view name = input_.substr(nameStart, i - nameStart);
        if (input_[i] == '>') {
            pos_ = i + 1;
            return {closing ? Token::CloseTag : Token::OpenTag, name};
        }
        if (closing) return {}; // a closing tag that also ends in a slash
        // Self-closing: a '>' right after the slash belongs to the tag; anything else is read next.
        pos_ = i + 1;
        if (pos_ < n && input_[pos_] == '>') ++pos_;
        return {Token::SelfClosingTag, name};
    }

    // pos_ is on neither '<' nor '&' here, so the run has at least one character and the loop
    // always advances.
    size_t i = pos_;
    while (i < n && input_[i] != '<' && input_[i] != '&') ++i;
    const Token t{Token::Text, input_.substr(pos_, i - pos_)};
    pos_ = i;
    return t;
}

void CCLInterpreter::openTag(std::string_view name) {
    // The push comes before the name is looked up, so an unknown name still takes one pop from its
    // closing tag.
    console_.pushState();
    CSX_State& s = console_.state();
    for (const StyleTag& tag : kStyleTags) {
        if (tag.name == name) {
            s.style |= tag.flag;
            return;
        }
    }
    constexpr std::string_view kOn = "on_";
    const bool background = name.starts_with(kOn);
    // "on_blue" sets the background to 4; a bare "on_" leaves an empty name, which matches no
    // colour.
    if (background) name.remove_prefix(kOn.size());
    const int index = colorIndexByName(name);
    if (index < 0) return;
    if (background)
        s.background = uint8_t(index);
    else
        s.foreground = uint8_t(index);
}

void CCLInterpreter::closeTag() {
    // The inner state is copied before the pop so that its cursor carries over, letting text after
    // the closing tag continue where the inner text ended.
    const CSX_State inner = console_.state();
    console_.popState();
    console_.state().cursorX = inner.cursorX;
    console_.state().cursorY = inner.cursorY;
}

} // namespace consolix
