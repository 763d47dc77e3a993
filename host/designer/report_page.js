// The report page's behaviour: a needle's travel scrubbed with a slider, the
// swipe between a golden frame and the frame drawn now, click areas described
// on hover or focus, and keys that step from finding to finding. The page
// reads completely without it: every frame and area is also listed.
"use strict";

document.documentElement.classList.add("scripted");

document.querySelectorAll(".travel").forEach(function (travel) {
  var frames = travel.querySelectorAll(".frame");
  var slider = travel.querySelector("input[type=range]");
  var variable = travel.querySelector(".variable");
  var value = travel.querySelector(".value");
  var state = travel.querySelector(".state");
  function show() {
    var k = Number(slider.value);
    frames.forEach(function (frame, i) {
      frame.hidden = i !== k;
    });
    variable.textContent = frames[k].dataset.variable;
    value.textContent = frames[k].dataset.value;
    state.textContent = frames[k].dataset.state;
    slider.setAttribute("aria-valuetext", frames[k].dataset.variable + " = " + frames[k].dataset.value);
  }
  slider.addEventListener("input", show);
  show();
});

document.querySelectorAll(".swipe").forEach(function (swipe) {
  var slider = swipe.querySelector("input[type=range]");
  var stage = swipe.querySelector(".swipe-stage");
  var drawn = swipe.querySelector(".swipe-new");
  var divider = swipe.querySelector(".swipe-divider");
  function place() {
    drawn.style.clipPath = "inset(0 0 0 " + slider.value + "%)";
    divider.style.left = slider.value + "%";
  }
  function follow(event) {
    var box = stage.getBoundingClientRect();
    var at = Math.round(100 * (event.clientX - box.left) / box.width);
    slider.value = String(Math.max(0, Math.min(100, at)));
    place();
  }
  var dragging = false;
  stage.addEventListener("pointerdown", function (event) {
    dragging = true;
    stage.setPointerCapture(event.pointerId);
    follow(event);
  });
  stage.addEventListener("pointermove", function (event) {
    if (dragging) follow(event);
  });
  stage.addEventListener("pointerup", function () {
    dragging = false;
  });
  slider.addEventListener("input", place);
  place();
});

document.querySelectorAll(".shown").forEach(function (shown) {
  var info = shown.querySelector(".area-info");
  if (!info) return;
  var resting = info.textContent;
  shown.querySelectorAll(".area").forEach(function (area) {
    function tell() {
      info.textContent = area.dataset.info;
    }
    function rest() {
      info.textContent = resting;
    }
    area.addEventListener("focus", tell);
    area.addEventListener("mouseenter", tell);
    area.addEventListener("blur", rest);
    area.addEventListener("mouseleave", rest);
  });
});

// n and p (or j and k), and the two buttons, step through the findings in
// page order from the one last reached.
(function () {
  var findings = Array.prototype.slice.call(document.querySelectorAll(".finding"));
  var at = -1;
  function step(by) {
    if (!findings.length) return;
    var focused = findings.indexOf(document.activeElement);
    if (focused >= 0) at = focused;
    at = (at + by + findings.length) % findings.length;
    findings[at].focus();
    findings[at].scrollIntoView({ block: "center" });
  }
  document.querySelectorAll("[data-step]").forEach(function (button) {
    button.addEventListener("click", function () {
      step(Number(button.dataset.step));
    });
  });
  document.addEventListener("keydown", function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    var tag = event.target.tagName;
    if (tag === "INPUT" && event.target.type !== "range") return;
    if (event.key === "n" || event.key === "j") step(1);
    else if (event.key === "p" || event.key === "k") step(-1);
  });
})();
