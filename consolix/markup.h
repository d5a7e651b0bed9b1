#pragma once
// CCLInterpreter: the console's tag markup.
//
//   text      printed as UTF-8 up to the next '<' or '&'
//   &gt; &lt; &amp;
//             the characters '>', '<', '&'; any other entity ends the interpretation
//   <name>    pushes a drawing state and applies the tag: "b"/"strong" bold, "u" underline,
//             "blink", "shiny", a colour name (foreground) or "on_" and a colour name
//             (background); other names change nothing but still push
//   </name>   pops a state (whatever the name); text goes on where the inner text ended
//   <name/>   applied and closed at once
//
// A tag without its '>', a '<' or "</" at the very end and a closing tag ending in '/' end the
// interpretation. The markup never resets the state: unbalanced tags leave states pushed.

#include <string_view>

namespace consolix {

class CSX_Console;

class CCLInterpreter {
public:
    struct Token {
        enum Kind { OpenTag, CloseTag, SelfClosingTag, Text, End };
        Kind kind = End;
        std::string_view text; // tag name or text run
    };

    explicit CCLInterpreter(CSX_Console& console) : console_(console) {}

    void interpret(std::string_view text);

private:
    Token next();
    void openTag(std::string_view name);
    void closeTag();

    CSX_Console& console_;
    std::string_view input_;
    size_t pos_ = 0;
};

} // namespace consolix
