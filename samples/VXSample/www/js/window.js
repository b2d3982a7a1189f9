// Runs after window.html's inline script, in the same page.
console.log(shownBy + ' and js/window.js ran');
