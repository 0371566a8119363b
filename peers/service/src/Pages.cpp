#include "Pages.h"

#include <ctime>

#include "HtmlEscape.h"
#include "PictureScript.h"

namespace {
// The client's link colours: normal and under the pointer.
const char* const kSiteStyle = R"(
body { font-family: "Segoe UI", Tahoma, sans-serif; margin: 0; background: #f5f6f8; color: #222; }
header { background: #fff; border-bottom: 1px solid #dde; padding: 12px 24px; }
header a { color: rgb(0,133,209); font-weight: 600; font-size: 18px; text-decoration: none; }
main { max-width: 1100px; margin: 24px auto; padding: 0 24px; }
a { color: rgb(0,133,209); }
a:hover { color: rgb(0,155,244); }
.picture { background: #fff; border: 1px solid #dde; padding: 12px; text-align: center; }
.picture img, .picture canvas { max-width: 100%; height: auto; }
.comment { white-space: pre-wrap; background: #fff; border: 1px solid #dde; padding: 12px; margin-top: 12px; }
.meta { color: #667; font-size: 13px; margin-top: 8px; }
.tools { margin: 12px 0; display: flex; gap: 12px; align-items: center; flex-wrap: wrap; }
button { background: rgb(0,133,209); color: #fff; border: 0; padding: 6px 14px; font-size: 14px; cursor: pointer; }
button:hover { background: rgb(0,155,244); }
textarea { width: 100%; min-height: 80px; box-sizing: border-box; font: inherit; }
#status, .status { color: #667; }
.link { overflow-wrap: anywhere; }
.offscreen { position: fixed; left: -10000px; top: 0; opacity: 0; }
kbd { border: 1px solid #ccd; border-radius: 3px; background: #fff; padding: 0 4px; font: inherit; font-size: 13px; }
.keys td, .keys th { text-align: left; vertical-align: top; padding: 4px 12px 4px 0; }
)";

// The editor's script: it reads the picture's address and the secret from the editor's data attributes, so that
// the pages carry no script of their own and the policy allows the site's files alone.
const char* const kEditorScript = R"((function () {
  var editor = document.getElementById("editor").dataset;
  var base = editor.base, secret = editor.secret;
  var canvas = document.getElementById("canvas"), ctx = canvas.getContext("2d");
  var status = document.getElementById("status"), image = new Image(), drawing = false;
  function say(text) { status.textContent = text; }
  function load() {
    image.onload = function () {
      canvas.width = image.naturalWidth; canvas.height = image.naturalHeight; ctx.drawImage(image, 0, 0);
    };
    image.src = "/image/" + base.split("/").pop() + ".jpg?" + Date.now();
  }
  function point(e) {
    var r = canvas.getBoundingClientRect();
    return { x: (e.clientX - r.left) * canvas.width / r.width, y: (e.clientY - r.top) * canvas.height / r.height };
  }
  canvas.addEventListener("pointerdown", function (e) {
    drawing = true; canvas.setPointerCapture(e.pointerId);
    var p = point(e); ctx.beginPath(); ctx.moveTo(p.x, p.y);
  });
  canvas.addEventListener("pointermove", function (e) {
    if (!drawing) return;
    var p = point(e);
    ctx.strokeStyle = document.getElementById("colour").value;
    ctx.lineWidth = document.getElementById("width").value * canvas.width / canvas.getBoundingClientRect().width;
    ctx.lineCap = "round"; ctx.lineJoin = "round"; ctx.lineTo(p.x, p.y); ctx.stroke();
  });
  canvas.addEventListener("pointerup", function () { drawing = false; });
  function reply(r) {
    return r.json().then(function (j) { say(j.success ? "Сохранено" : (j.error && j.error.text) || "Ошибка"); });
  }
  function failed() { say("Не удалось сохранить"); }
  document.getElementById("undo").onclick = load;
  document.getElementById("save").onclick = function () {
    say("Сохранение…");
    canvas.toBlob(function (blob) {
      fetch(base + "/image?secret=" + secret, { method: "POST", headers: { "Content-Type": "image/jpeg" }, body: blob })
        .then(reply, failed);
    }, "image/jpeg", 0.92);
  };
  document.getElementById("saveComment").onclick = function () {
    say("Сохранение…");
    fetch(base + "/comment", { method: "POST", headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ secret: secret, comment: document.getElementById("comment").value }) })
      .then(reply, failed);
  };
  load();
})();
)";

// The overlay's keys and tools and the delayed shot, as the program has them.
const char* const kOverlayHelp =
    "<h2>Клавиши при выделении</h2><p>Пока экран замер, выделение можно поправить и с клавиатуры, а на нём — "
    "рисовать. Enter или «ОК» сохраняет выделенное, Esc или «Отмена» отменяет снимок, щелчок без перетаскивания "
    "снимает весь экран.</p><table class=\"keys\">"
    "<tr><th>Клавиши</th><th>Что делают</th></tr>"
    "<tr><td><kbd>←</kbd> <kbd>→</kbd> <kbd>↑</kbd> <kbd>↓</kbd></td><td>сдвигают выделение на 1 пиксель</td></tr>"
    "<tr><td><kbd>Ctrl</kbd> + стрелки</td><td>сдвигают выделение на 10 пикселей</td></tr>"
    "<tr><td><kbd>Shift</kbd> + стрелки</td><td>двигают правый или нижний край на 1 пиксель</td></tr>"
    "<tr><td><kbd>Ctrl</kbd> + <kbd>Shift</kbd> + стрелки</td><td>то же на 10 пикселей</td></tr>"
    "<tr><td><kbd>Ctrl</kbd> (удерживать)</td><td>подсвечивает окно под указателем</td></tr>"
    "<tr><td><kbd>Ctrl</kbd> + щелчок</td><td>выделяет это окно целиком</td></tr>"
    "<tr><td><kbd>R</kbd> <kbd>A</kbd> <kbd>P</kbd> <kbd>M</kbd> <kbd>T</kbd> <kbd>X</kbd></td><td>выбирают "
    "инструмент: прямоугольник, стрелку, карандаш, маркер, текст, пикселизацию; та же клавиша ещё раз — "
    "откладывает его</td></tr>"
    "<tr><td><kbd>C</kbd></td><td>следующий цвет: красный, жёлтый, зелёный, синий, чёрный, белый</td></tr>"
    "<tr><td><kbd>Ctrl</kbd> + <kbd>Z</kbd>, <kbd>Ctrl</kbd> + <kbd>Y</kbd></td><td>отменяют последнюю фигуру и "
    "возвращают отменённую</td></tr>"
    "<tr><td><kbd>F</kbd></td><td>закрепляет выделенное на экране поверх всех окон, ничего не сохраняя</td></tr>"
    "<tr><td><kbd>O</kbd></td><td>копирует текст из выделенного в буфер обмена</td></tr>"
    "<tr><td><kbd>S</kbd></td><td>снимок с прокруткой: окно под выделением прокручивается и снимается целиком"
    "</td></tr>"
    "<tr><td><kbd>Esc</kbd></td><td>откладывает выбранный инструмент; без инструмента — отменяет снимок</td></tr>"
    "</table>"
    "<h2>Рисование на снимке</h2><p>Когда выделение готово, рядом с кнопками «ОК» и «Отмена» появляется панель "
    "инструментов: прямоугольник, стрелка, карандаш, маркер, текст, пикселизация и цвет. Подсказка над кнопкой "
    "называет инструмент и его клавишу. С выбранным инструментом перетаскивание внутри выделения рисует: "
    "рамку, стрелку, линию от руки, полосу маркера (тёмный текст под ним остаётся тёмным) или область, "
    "скрытую крупными квадратами. Текстовый инструмент начинает надпись по щелчку; все клавиши идут в неё до "
    "Enter или Esc, а надпись остаётся внутри выделения. Нарисованное попадает в снимок при любом способе "
    "сохранения.</p>"
    "<h2>Снимок с задержкой</h2><p>Пункт меню «Снимок через 3 секунды» показывает обратный отсчёт у области "
    "уведомлений и затем замораживает экран, как PrintScreen: за это время можно открыть меню или подсказку, "
    "которые нужно снять. Esc или PrintScreen во время отсчёта отменяют снимок. Задержку 3, 5 или 10 секунд "
    "выбирают в «Настройки программы» → «Задержка снимка».</p>";

std::string Layout(const std::string& title, const std::string& content) {
    return "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           HtmlEscape(title) + "</title><link rel=\"stylesheet\" href=\"" + kSiteStylePath +
           "\"></head><body><header><a href=\"/\">Glimmet</a>" + "</header><main>" + content +
           "</main></body></html>\n";
}

std::string FormatTime(std::int64_t seconds, const char* format) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

// The time in UTC; the page's script shows it in the viewer's local time from the machine-readable value.
std::string UploadTime(std::int64_t seconds) {
    return "<time id=\"uploaded\" datetime=\"" + FormatTime(seconds, "%Y-%m-%dT%H:%M:%SZ") + "\">" +
           FormatTime(seconds, "%Y-%m-%d %H:%M UTC") + "</time>";
}
} // namespace

const char* const kSiteStylePath = "/static/site.css";
const char* const kEditorScriptPath = "/static/editor.js";

const char* SiteStyle() {
    return kSiteStyle;
}

const char* EditorScript() {
    return kEditorScript;
}

std::string IndexPage() {
    return Layout("Glimmet",
                  "<h1>Glimmet</h1><p>Сервис изображений программы Glimmet: снимки экрана, загруженные "
                  "программой, открываются по их ссылкам.</p><p><a href=\"/help/\">Как пользоваться?</a></p>");
}

std::string PicturePage(const Picture& picture, const std::string& publicUrl) {
    std::string image = "/image/" + picture.id + ".jpg";
    std::string content = "<div class=\"picture\"><a href=\"" + image + "\"><img src=\"" + image + "\" width=\"" +
                          std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
                          "\" alt=\"Изображение\"></a></div>";
    const std::string link = HtmlEscape(publicUrl + "/file/" + picture.id);
    content += "<div class=\"tools\"><button type=\"button\" id=\"copyLink\" data-link=\"" + link +
               "\">Скопировать ссылку</button><span class=\"status\" id=\"copyStatus\" role=\"status\"></span></div>";
    if (!picture.comment.empty())
        content += "<div class=\"comment\" id=\"comment\">" + HtmlEscape(picture.comment) + "</div>";
    content += "<div class=\"meta\">" + std::to_string(picture.width) + " × " + std::to_string(picture.height) +
               ", загружено " + UploadTime(picture.created) + " · <a href=\"" + image +
               "\">исходный файл</a> · ссылка: <span class=\"link\" id=\"link\">" + link + "</span></div>";
    content += "<script src=\"" + std::string(kPictureScriptPath) + "\"></script>";
    return Layout("Изображение " + picture.id + " — Glimmet", content);
}

std::string GonePage() {
    return Layout("Изображение удалено — Glimmet",
                  "<h1>Изображение удалено</h1><p>Владелец удалил это изображение.</p>");
}

std::string NotFoundPage() {
    return Layout("Страница не найдена — Glimmet", "<h1>Страница не найдена</h1><p>По этому адресу ничего нет.</p>");
}

std::string UnavailablePage() {
    return Layout("Сервис временно недоступен — Glimmet",
                  "<h1>Сервис временно недоступен</h1><p>Обновите страницу через несколько секунд.</p>");
}

std::string EditorRefusedPage() {
    return Layout("Редактор — Glimmet", "<h1>Ссылка на редактор недействительна</h1><p>Откройте редактор заново из "
                                        "программы Glimmet: ссылка действует сутки.</p>");
}

std::string EditorPage(const Picture& picture, const std::string& secret) {
    // The id and the secret are safe tokens, so they go into the attributes as they are.
    std::string base = "/edit/" + picture.id;
    std::string content = "<h1>Редактор изображения</h1>"
                          "<div class=\"tools\"><label>Цвет <input type=\"color\" id=\"colour\" value=\"#e02020\">"
                          "</label><label>Толщина <input type=\"range\" id=\"width\" min=\"1\" max=\"40\" value=\"4\">"
                          "</label><button id=\"undo\">Отменить всё</button><button id=\"save\">Сохранить "
                          "изображение</button><span id=\"status\"></span></div>"
                          "<div class=\"picture\" id=\"editor\" data-base=\"" +
                          base + "\" data-secret=\"" + secret +
                          "\"><canvas id=\"canvas\"></canvas></div>"
                          "<h2>Комментарий</h2><textarea id=\"comment\" maxlength=\"8000\">" +
                          HtmlEscape(picture.comment) +
                          "</textarea><div class=\"tools\"><button id=\"saveComment\">Сохранить комментарий</button>"
                          "<a href=\"/file/" +
                          picture.id + "\">Страница изображения</a></div>";
    content += "<script src=\"" + std::string(kEditorScriptPath) + "\"></script>";
    return Layout("Редактор — Glimmet", content);
}

std::string HelpPage(const std::string& version, const std::string& userId) {
    std::string content =
        "<h1>Как пользоваться Glimmet</h1>"
        "<p>Glimmet живёт значком в области уведомлений. Всё управление — в меню этого значка.</p>"
        "<h2>Снимок экрана</h2><p>Нажмите PrintScreen: экран замрёт и потемнеет. Выделите мышью нужную область, "
        "при необходимости поправьте её за края и углы и подтвердите выбор. Другие сочетания клавиш снимают "
        "активное окно или отменяют выделение; их можно изменить в настройках горячих клавиш.</p>"
        "<h2>Куда попадает снимок</h2><p>По умолчанию снимок загружается на этот сервис, и программа показывает "
        "ссылку на него: её можно скопировать, открыть, добавить к изображению комментарий или открыть "
        "онлайн-редактор. В меню можно выбрать и другое: сохранить файл JPEG, PNG или BMP на рабочий стол или в "
        "свою папку либо поместить снимок в буфер обмена.</p>"
        "<h2>История</h2><p>Каждая загрузка попадает в историю. Из истории ссылки копируются и открываются, "
        "изображения комментируются, редактируются и удаляются с сервиса.</p>" +
        std::string(kOverlayHelp);
    if (!version.empty() || !userId.empty()) {
        content += "<p class=\"meta\">";
        if (!version.empty())
            content += "Версия программы: " + HtmlEscape(version) + ". ";
        if (!userId.empty())
            content += "Идентификатор пользователя: " + HtmlEscape(userId) + ".";
        content += "</p>";
    }
    return Layout("Помощь — Glimmet", content);
}
