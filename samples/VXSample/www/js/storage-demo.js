// Runs in a page of the sample app: stores an item and reads it back, both ways.
__vexoBridge.execSync("Storage", "setItem", ["from-script", "hi there"]);
console.log("sync read:", __vexoBridge.execSync("Storage", "getItem", ["from-script"]));
var id = __vexoBridge.callbackId(function (result) {
  console.log("async read:", result.status, JSON.stringify(result.message));
});
__vexoBridge.exec("Storage", "getItemAsync", [id, "from-script"]);
