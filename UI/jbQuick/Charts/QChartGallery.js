.pragma library

// Demonstration data for each chart type.

var ChartLineData = {
    labels: ["January", "February", "March", "April", "May", "June", "July"],
    datasets: [{
        fillColor: "rgba(220,220,220,0.5)",
        strokeColor: "rgba(220,220,220,1)",
        pointColor: "rgba(220,220,220,1)",
        pointStrokeColor: "#ffffff",
        data: [65, 59, 90, 81, 56, 55, 40]
    }, {
        fillColor: "rgba(151,187,205,0.5)",
        strokeColor: "rgba(151,187,205,1)",
        pointColor: "rgba(151,187,205,1)",
        pointStrokeColor: "#ffffff",
        data: [28, 48, 40, 19, 96, 27, 100]
    }]
};

var ChartBarData = {
    labels: ["January", "February", "March", "April", "May", "June", "July"],
    datasets: [{
        fillColor: "rgba(220,220,220,0.5)",
        strokeColor: "rgba(220,220,220,1)",
        data: [65, 59, 90, 81, 56, 55, 40]
    }, {
        fillColor: "rgba(151,187,205,0.5)",
        strokeColor: "rgba(151,187,205,1)",
        data: [28, 48, 40, 19, 96, 27, 100]
    }]
};

var ChartRadarData = {
    labels: ["Eating", "Drinking", "Sleeping", "Designing", "Coding", "Partying", "Running"],
    datasets: [{
        fillColor: "rgba(220,220,220,0.5)",
        strokeColor: "rgba(220,220,220,1)",
        pointColor: "rgba(220,220,220,1)",
        pointStrokeColor: "#fff",
        data: [65, 59, 90, 81, 56, 55, 40]
    }, {
        fillColor: "rgba(151,187,205,0.5)",
        strokeColor: "rgba(151,187,205,1)",
        pointColor: "rgba(151,187,205,1)",
        pointStrokeColor: "#fff",
        data: [28, 48, 40, 19, 96, 27, 100]
    }]
};

var ChartPolarData = [
    { label: "Red", value: 30, color: "#D97041" },
    { label: "Green", value: 90, color: "#C7604C" },
    { label: "Plum", value: 24, color: "#21323D" },
    { label: "Blue", value: 58, color: "#9D9B7F" },
    { label: "Grey", value: 82, color: "#7D4F6D" },
    { label: "Navy", value: 8, color: "#584A5E" }
];

var ChartPieData = [
    { label: "Red", value: 30, color: "#F38630" },
    { label: "Green", value: 50, color: "#E0E4CC" },
    { label: "Blue", value: 100, color: "#69D2E7" }
];

var ChartDoughnutData = [
    { label: "Red", value: 30, color: "#F7464A" },
    { label: "Teal", value: 50, color: "#46BFBD" },
    { label: "Yellow", value: 100, color: "#FDB45C" },
    { label: "Grey", value: 40, color: "#949FB1" },
    { label: "Slate", value: 120, color: "#4D5360" }
];
