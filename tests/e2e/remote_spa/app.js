"use strict";
// Builds a few thousand cards once the document has loaded, as a framework would after its data came in.
const subjects = ["Biology", "Chemistry", "History", "Algebra", "Geometry", "Spanish", "Physics", "Literature"];
const words = "cell atom river empire vector angle verb force poem gene ion delta crown matrix prism noun".split(" ");

function card(i) {
  const el = document.createElement("article");
  el.className = "card";
  const img = document.createElement("img");
  img.src = `/img/cover-${i % 3}.svg`;
  img.alt = "";
  const title = document.createElement("h2");
  title.textContent = `${subjects[i % subjects.length]} deck ${i + 1}`;
  const text = document.createElement("p");
  text.textContent = Array.from({ length: 12 }, (_, k) => words[(i * 7 + k * 3) % words.length]).join(" ");
  const tags = document.createElement("div");
  tags.className = "tags";
  for (let k = 0; k < 4; k++) {
    const tag = document.createElement("b");
    tag.textContent = words[(i + k * 5) % words.length];
    tags.appendChild(tag);
  }
  el.append(img, title, text, tags);
  return el;
}

function build() {
  const tabs = document.getElementById("tabs");
  for (const subject of subjects) {
    const tab = document.createElement("span");
    tab.textContent = subject;
    tabs.appendChild(tab);
  }
  const app = document.getElementById("app");
  const all = document.createDocumentFragment();
  for (let i = 0; i < 3000; i++) all.appendChild(card(i));
  app.appendChild(all);
}

// The data of a real application arrives a moment after the page: build then.
fetch("/catalogue.json").then((answer) => answer.json()).then(build, build);
