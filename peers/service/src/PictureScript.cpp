#include "PictureScript.h"

namespace {
// The page works without it: the time then stays in UTC, and the link is on the page to select by hand. The
// clipboard API needs a secure context (https, or this machine); elsewhere a selected field is copied instead.
const char* const kScript = R"js((function () {
  function two(n) { return (n < 10 ? "0" : "") + n; }
  function zone(minutesEast) {
    var sign = minutesEast < 0 ? "-" : "+", m = Math.abs(minutesEast);
    return "UTC" + sign + Math.floor(m / 60) + (m % 60 ? ":" + two(m % 60) : "");
  }
  var time = document.getElementById("uploaded");
  if (time) {
    var when = new Date(time.getAttribute("datetime"));
    if (!isNaN(when.getTime())) {
      time.title = time.textContent;
      time.textContent = when.getFullYear() + "-" + two(when.getMonth() + 1) + "-" + two(when.getDate()) + " " +
        two(when.getHours()) + ":" + two(when.getMinutes()) + " (" + zone(-when.getTimezoneOffset()) + ")";
    }
  }
  var button = document.getElementById("copyLink"), status = document.getElementById("copyStatus");
  if (!button) return;
  var link = button.getAttribute("data-link");
  function told(copied) {
    status.textContent = copied ? "Ссылка скопирована" : "Не удалось скопировать ссылку: выделите её ниже";
  }
  function bySelection() {
    var field = document.createElement("textarea");
    field.value = link;
    field.setAttribute("readonly", "");
    field.className = "offscreen";
    document.body.appendChild(field);
    field.select();
    var copied = false;
    try { copied = document.execCommand("copy"); } catch (e) { copied = false; }
    document.body.removeChild(field);
    button.focus();
    told(copied);
  }
  button.addEventListener("click", function () {
    if (navigator.clipboard && window.isSecureContext)
      navigator.clipboard.writeText(link).then(function () { told(true); }, bySelection);
    else
      bySelection();
  });
})();
)js";
} // namespace

const char* const kPictureScriptPath = "/static/picture.js";

const char* PictureScript() {
    return kScript;
}
