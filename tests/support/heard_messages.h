#pragma once
// What the program shows or asks while a test runs, heard without a human: each notice,
// question (answered at once) and error message goes to the test's callback, for as long
// as this object lives.

#include "widgets/error_handler.h"
#include "widgets/notice.h"
#include "widgets/question.h"

#include <functional>

namespace testing_support {

class HeardMessages {
public:
    using Notice = std::function<void(const QString& text, int ms)>;
    using Question = std::function<ui::Answer(const QString& text, const QString& title, ui::Answer defaultAnswer)>;
    using Error = std::function<void(const QString& message)>;

    HeardMessages(Notice notice, Question question, Error error) {
        ui::Notice::setListener(std::move(notice));
        ui::setResponder(std::move(question));
        ui::setErrorListener(std::move(error));
    }
    ~HeardMessages() {
        ui::Notice::setListener({});
        ui::setResponder({});
        ui::setErrorListener({});
    }
    HeardMessages(const HeardMessages&) = delete;
    HeardMessages& operator=(const HeardMessages&) = delete;
};

}  // namespace testing_support
