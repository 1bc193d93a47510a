/*
 * Packs the starting content of a new database into two callbacks: one is handed a table's name
 * and a record to fill, the other a folder and the file layer to write through. Building the
 * content object writes nothing itself, and both callbacks hand a failure back as a status.
 */
#include "settings/new_database.h"

#include "settings/settings.h"

namespace settings {

QString defaultHelpText() {
    return QStringLiteral(
        "Журнал счетов-фактур\n\n"
        "Программа ведёт журнал выставленных счетов-фактур: шапку каждого счёта-фактуры и его "
        "строки с товарами, расчёт НДС по ставке 18 % сверху или 18/118 в том числе, итоги и "
        "сумму прописью, печать бланка счёта-фактуры, журнал учёта за период и книгу продаж.\n\n"
        "Главное окно показывает счета-фактуры выбранного месяца. Щелчок по заголовку столбца "
        "упорядочивает список по этому полю. Кнопка «Новый документ» заводит счёт-фактуру под "
        "новым номером, «Копировать» — копию шапки текущего, «Удалить» удаляет его вместе со "
        "строками.\n\n"
        "В меню «Сервис» находятся справочник поставщиков, настройка интерфейса, пользователи и "
        "пароли, архивирование и загрузка базы и переиндексация.\n\n"
        "Все изменения записываются сразу; сохранять ничего не нужно.");
}

data::NewContent newDatabaseContent() {
    data::NewContent content;
    // The table is told apart by name alone; a table with no branch here reports success and its
    // record stays as it came. The lambda captures nothing, so it remains valid after this
    // function has returned.
    content.fillRecord = [](QStringView table, data::Table& record) -> data::Status {
        if (table == u"nast") {
            // A new database has no users: the password login is off, nobody is locked out.
            return record.setValues({{QStringLiteral("kl"), false}, {QStringLiteral("kl1"), true},
                                     {QStringLiteral("svet"), QStringLiteral("Зеленый")}});
        }
        // When memo() tests false the help text is skipped and the result is still success.
        if (table == u"help" && record.memo()) return record.setValue(u"nn", defaultHelpText());
        return {};
    };
    // A new working folder gets the program's splash picture with its database.
    content.addFiles = [](const QString& folder, data::FileSystem& files) { return installSplashPicture(folder, files); };
    return content;
}

}  // namespace settings
